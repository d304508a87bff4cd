/*
 * Wires the group header to its interface file: loading fills the views through setOutlet and
 * connects the button through actionNamed, and a tap then travels by hitButtonAction to the
 * delegate, if one is still alive.
 */
#include "Classes/UI/Board/BoardBackView.h"

#include "Classes/Beans/Forum.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

BoardBackView::~BoardBackView() = default;

void BoardBackView::registerNibClass() {
    if (!NibLoader::isClassRegistered("BoardBackView")) NibLoader::registerViewClass<BoardBackView>("BoardBackView");
}

// Registers first, so that the loader knows the class when it meets the name in the interface
// file.
std::shared_ptr<BoardBackView> BoardBackView::loadFromNib() {
    registerNibClass();
    return NibLoader::loadNibNamed("BoardBackView", nullptr).last<BoardBackView>();
}

void BoardBackView::setTitle(const std::string& title) {
    title_ = title;
    if (titleLb_) titleLb_->setText(title_);
}

void BoardBackView::hitButtonAction(UIControl*) {
    if (auto d = delegate()) d->hitBoardBackView(this);
}

// A value of the wrong type empties the slot and answers false, as does an unknown name.
bool BoardBackView::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "bgImageView") return (bgImageView_ = std::dynamic_pointer_cast<UIImageView>(value)) != nullptr;
    if (name == "iconImageView") return (iconImageView_ = std::dynamic_pointer_cast<UIImageView>(value)) != nullptr;
    if (name == "titleLb") return (titleLb_ = std::dynamic_pointer_cast<UILabel>(value)) != nullptr;
    if (name == "hitButton") return (hitButton_ = std::dynamic_pointer_cast<UIButton>(value)) != nullptr;
    if (name == "loadingAct")
        return (loadingAct_ = std::dynamic_pointer_cast<UIActivityIndicatorView>(value)) != nullptr;
    return false;
}

// The action holds a bare pointer to this header, so it must not be run once the header is gone.
UIControl::Action BoardBackView::actionNamed(const std::string& name) {
    if (name == "hitButtonAction:") return [this](UIControl* sender, UIEvent*) { hitButtonAction(sender); };
    return nullptr;
}
