/*
 * Runs the shared life of a box of titled buttons in the modal overlay, from making the button
 * views to the dismissal. A tap and a programmatic press both end in buttonTapped, which reports
 * the click and then dismisses. Titles and button views share their indices, so a change to the
 * titles needs rebuildButtons.
 */
#include "Platform/UI/ModalButtonBox.h"

#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIButton.h"

#include <algorithm>

namespace tarvel::ui {

ModalButtonBox::ModalButtonBox(const CGRect& frame) : UIView(frame) {}

ModalButtonBox::~ModalButtonBox() = default;

int ModalButtonBox::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    rebuildButtons();
    return static_cast<int>(buttons_.size()) - 1;
}

std::string ModalButtonBox::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<size_t>(index)];
}

void ModalButtonBox::rebuildButtons() {
    for (auto& b : buttonViews_)
        b->removeFromSuperview();
    buttonViews_.clear();
    // The box owns the buttons and they own these closures, so a strong reference here would keep
    // the box alive for good. Before a shared_ptr owns the box this handle is empty and presses do
    // nothing.
    std::weak_ptr<ModalButtonBox> weak =
        std::static_pointer_cast<ModalButtonBox>(std::const_pointer_cast<UIResponder>(weak_from_this().lock()));
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTitle(buttons_[static_cast<size_t>(i)], UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        styleButton(*button, i);
        button->addTarget(
            [weak, i](UIControl*, UIEvent*) {
                if (auto me = weak.lock()) me->buttonTapped(i);
            },
            UIControlEventTouchUpInside);
        addSubview(button);
        buttonViews_.push_back(button);
    }
    setNeedsLayout();
}

bool ModalButtonBox::isVisible() const {
    return ModalOverlay::shared().contains(this);
}

void ModalButtonBox::dismissWithClickedButtonIndex(int buttonIndex, bool animated) {
    (void)animated; // the box goes at once; nothing waits on a fade-out
    if (!isVisible()) return;
    // The overlay may hold the only reference; the delegate calls below still need us.
    auto self = shared_from_this();
    // The order is fixed: willDismiss while the box is still shown, then removal, then the
    // subclass's restoring, then didDismiss.
    notifyWillDismiss(buttonIndex);
    ModalOverlay::shared().remove(this);
    didLeaveOverlay();
    notifyDidDismiss(buttonIndex);
}

void ModalButtonBox::buttonTapped(int index) {
    if (!isVisible()) return;
    auto self = shared_from_this();
    notifyClicked(index);
    // If the click handler has already dismissed the box, the visibility check in there makes this
    // call do nothing.
    dismissWithClickedButtonIndex(index, true);
}

bool ModalButtonBox::pressButtonAtIndex(int buttonIndex) {
    if (!isVisible() || buttonIndex < 0 || buttonIndex >= numberOfButtons()) return false;
    buttonTapped(buttonIndex);
    return true;
}

bool ModalButtonBox::pressButtonWithTitle(const std::string& title) {
    // With duplicate titles the first one is pressed.
    auto it = std::find(buttons_.begin(), buttons_.end(), title);
    if (it == buttons_.end()) return false;
    return pressButtonAtIndex(static_cast<int>(it - buttons_.begin()));
}

} // namespace tarvel::ui
