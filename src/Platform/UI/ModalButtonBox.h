#pragma once

#include "Platform/UI/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIButton;

namespace tarvel::ui {

// What alerts and action sheets have in common: a list of titled buttons in the modal overlay, each press
// telling the delegate and then taking the box away with that button's index. The subclasses dress the
// buttons, lay them out and speak to their own delegate types.
class ModalButtonBox : public UIView {
public:
    ~ModalButtonBox() override;

    // Answers the new button's index.
    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }

    bool isVisible() const;
    // Takes the box away as if that button had been pressed, without the click call: the delegate hears
    // willDismiss and didDismiss. Nothing happens when the box is not shown.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    // What a user's press does: the click call, then the dismissal. False when the box is not shown or has no
    // such button.
    bool pressButtonAtIndex(int buttonIndex);
    bool pressButtonWithTitle(const std::string& title);

    // The button views, by button index.
    const std::vector<std::shared_ptr<UIButton>>& buttonViews() const { return buttonViews_; }

protected:
    explicit ModalButtonBox(const CGRect& frame);

    // Makes the button views again from the titles, each dressed by styleButton and wired to the press.
    void rebuildButtons();
    virtual void styleButton(UIButton& button, int index) = 0;

    virtual void notifyClicked(int buttonIndex) = 0;
    virtual void notifyWillDismiss(int buttonIndex) = 0;
    virtual void notifyDidDismiss(int buttonIndex) = 0;
    // Between leaving the overlay and didDismiss: puts back whatever showing changed.
    virtual void didLeaveOverlay() {}

    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    std::vector<std::shared_ptr<UIButton>> buttonViews_;

private:
    void buttonTapped(int index);
};

} // namespace tarvel::ui
