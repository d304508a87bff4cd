#pragma once

#include "Platform/UI/ModalButtonBox.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIAlertView;
class UIButton;
class UIImageView;
class UILabel;

// Optional calls; the alert keeps its delegate weakly (a screen may go away while its alert shows).
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    // The user pressed a button; the alert then dismisses itself with that index.
    virtual void clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) { (void)alertView, (void)buttonIndex; }
    virtual void alertViewCancel(UIAlertView* alertView) { (void)alertView; }
    virtual void willPresentAlertView(UIAlertView* alertView) { (void)alertView; }
    virtual void didPresentAlertView(UIAlertView* alertView) { (void)alertView; }
    virtual void willDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) {
        (void)alertView, (void)buttonIndex;
    }
    virtual void didDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) {
        (void)alertView, (void)buttonIndex;
    }
};

// A modal message box: a title, a message and buttons in a rounded box over the dimmed screen, above every
// window (modal screens and the keyboard included). The cancel button is index 0 and the other buttons follow
// from 1; without a cancel button the others start at 0. Alerts shown while another is up stack: the newest is
// on top and the one below comes back when it goes. A shown alert is kept alive until it is dismissed, and is
// listed in visibleAlerts() so tests and scripted input can find it and press its buttons.
//
// The box is an ordinary view: its look is the picture view at the back of its subviews, and callers may add
// views of their own to it. It has a superview (the overlay) exactly while it is shown.
class UIAlertView : public tarvel::ui::ModalButtonBox {
public:
    UIAlertView();
    ~UIAlertView() override;
    std::string className() const override { return "UIAlertView"; }

    // initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:; nullopt leaves the title, message or
    // cancel button out.
    static std::shared_ptr<UIAlertView> initWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& message,
                                                      const std::shared_ptr<UIAlertViewDelegate>& delegate,
                                                      const std::optional<std::string>& cancelButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles = {});

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(const std::optional<std::string>& title);
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(const std::optional<std::string>& message);
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& delegate) { delegate_ = delegate; }

    // Buttons, visibility, dismissal and presses come from ModalButtonBox.
    void setCancelButtonIndex(int index);
    int firstOtherButtonIndex() const;

    // Shows the alert (animated fade); showing a shown alert only brings it to the top and lays it out again.
    void show();

    // The alerts on screen, bottom to top, and the top one (nil when none).
    static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts();
    static std::shared_ptr<UIAlertView> topAlert();
    // Takes every alert and action sheet away without delegate calls (tests between cases).
    static void dismissAllWithoutCallbacks();

    const std::shared_ptr<UIImageView>& backgroundImageView() const { return background_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UILabel>& messageLabel() const { return messageLabel_; }

    void layoutSubviews() override;

    static constexpr CGFloat kWidth = 284;

protected:
    void styleButton(UIButton& button, int index) override;
    void notifyClicked(int buttonIndex) override;
    void notifyWillDismiss(int buttonIndex) override;
    void notifyDidDismiss(int buttonIndex) override;
    void didLeaveOverlay() override;

private:
    CGSize boxSize() const;

    std::optional<std::string> title_, message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::shared_ptr<UIImageView> background_;
    std::shared_ptr<UILabel> titleLabel_, messageLabel_;
};

using UIAlertViewPtr = std::shared_ptr<UIAlertView>;

namespace tarvel::ui {

// The overlay window alerts and action sheets show in: above every other window, the screen under it dimmed
// and taking no touches. Its boxes stack; only the top one shows.
class ModalOverlay {
public:
    static ModalOverlay& shared();
    static constexpr double kWindowLevel = 2000;

    // Puts the box on top (moving it there when it already shows).
    void present(const std::shared_ptr<UIView>& box);
    void remove(UIView* box);
    bool contains(const UIView* box) const;
    // Bottom to top.
    const std::vector<std::shared_ptr<UIView>>& boxes() const { return boxes_; }
    std::shared_ptr<UIWindow> window() const { return window_; }
    void removeAll();

private:
    void restack();
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIView> dim_;
    std::vector<std::shared_ptr<UIView>> boxes_;
};

// The rounded box picture of alerts (and the buttons' lighter one): drawn once, stretchable about its centre.
std::shared_ptr<UIImage> alertBoxPicture();
std::shared_ptr<UIImage> alertButtonPicture(bool highlighted, bool destructive = false);

} // namespace tarvel::ui
