/*
 * Shows a welcome page whose button ends the guide by running the stored callback once.
 */
#include "Classes/UI/writer/GuideViewController.h"

#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIDefines.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"

void GuideViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(0, 180, 320, 30));
    label->setText("欢迎使用");
    label->setFont(UIFont::boldSystemFontOfSize(20));
    label->setTextAlignment(NSTextAlignmentCenter);
    v->addSubview(label);
    auto enter = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    // Laid out for a page 320 points wide: 100 on the left, 120 of button and 100 on the right
    // centre it.
    enter->setFrame(CGRectMake(100, 300, 120, 40));
    enter->setTitle("进入", UIControlStateNormal);
    std::weak_ptr<UIResponder> weak = shared_from_this();
    enter->addTarget(
        [weak](UIControl*, UIEvent*) {
            if (auto self = std::static_pointer_cast<GuideViewController>(weak.lock())) self->finish();
        },
        UIControlEventTouchUpInside);
    v->addSubview(enter);
}

void GuideViewController::finish() {
    // The callback is taken out before it runs, so a second tap, or a finish called from within
    // it, finds nothing to call.
    auto finished = std::move(finished_);
    // A moved-from std::function has an unspecified state; only this assignment guarantees it is
    // empty.
    finished_ = nullptr;
    if (finished) finished();
}
