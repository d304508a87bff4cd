/*
 * Builds bar buttons from a title, a background picture and an action, and loads the picture tab
 * bar from its interface file. The back and right buttons come from the same helper and differ
 * only in the picture name. The item variants wrap the finished button as a custom view, so its
 * title, picture and action are already in place when the item is made.
 */
#include "Classes/Utils/RWUICreator.h"

#include "Classes/Utils/RichSegment.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"

namespace {

std::shared_ptr<UIButton> makeBarButton(const std::string& title, const std::string& picture,
                                        const std::shared_ptr<void>& target, UIControl::Action selector) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 69, 31));
    button->setTitle(title, UIControlStateNormal);
    // An empty action registers no target, so the button is shown but does nothing when tapped.
    if (selector) button->addTarget(target, std::move(selector), UIControlEventTouchUpInside);
    button->setBackgroundImage(UIImage::imageNamed(picture), UIControlStateNormal);
    // Has to follow the title and background, because the fitted size is worked out from them; the
    // 69 by 31 frame is only a starting size.
    button->sizeToFit();
    return button;
}

} // namespace

std::shared_ptr<UIButton> RWUICreator::createBackButton(const std::string& title, const std::shared_ptr<void>& target,
                                                        UIControl::Action selector) {
    return makeBarButton(title, "btn_back.png", target, std::move(selector));
}

std::shared_ptr<UIBarButtonItem> RWUICreator::createBackButtonItem(const std::string& title,
                                                                   const std::shared_ptr<void>& target,
                                                                   UIControl::Action selector) {
    return UIBarButtonItem::initWithCustomView(createBackButton(title, target, std::move(selector)));
}

std::shared_ptr<UIBarButtonItem> RWUICreator::createRightButtonItem(const std::string& title,
                                                                    const std::shared_ptr<void>& target,
                                                                    UIControl::Action selector) {
    return UIBarButtonItem::initWithCustomView(makeBarButton(title, "btn_right.png", target, std::move(selector)));
}

std::shared_ptr<RichSegment> RWUICreator::createRichSegment(int type) {
    if (type != 3) return nullptr;
    // The loader must know the class before it reads the file; a repeated call does nothing.
    RichSegment::registerNibClass();
    const NibLoadResult loaded = NibLoader::loadNibNamed("MainTabView", nullptr);
    auto segment = loaded.first<RichSegment>();
    // Null is returned here too, so callers must check the result; only this case is logged, not a
    // type other than 3.
    if (!segment) tarvel::log::error("RWUICreator::createRichSegment, error loading MainTabView...");
    return segment;
}
