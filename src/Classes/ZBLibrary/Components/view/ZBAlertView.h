#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UIActivityIndicatorView;
class UIAlertView;
class UIButton;
class UIControl;
class UIEvent;
class UIImage;
class UIImageView;
class UILabel;

// Told when the user taps the HUD away, so the owner can stop the work the box stands for.
class ZBAlertViewDelegate {
public:
    virtual ~ZBAlertViewDelegate() = default;
    virtual void cancelRequestWhenManualDismissAlert() {}
};

// Posted (no object) each time a box that was on screen goes.
inline const std::string ZBALERT_VIEW_NOTIFICATION = "ZBALERT_VIEW_NOTIFICATION";

// The application's heads-up box: a short text that goes by itself after 1.5 s (type 1), or a spinner that stays
// until its owner dismisses it (type 2). It rides on an alert stripped of its own look, which gives the centring
// and the modality.
class ZBAlertView : public std::enable_shared_from_this<ZBAlertView> {
public:
    static constexpr int kTapButtonTag = 300;
    static constexpr double kTextModeDuration = 1.5;

    // init: builds the box and its parts.
    static std::shared_ptr<ZBAlertView> init();
    ZBAlertView(const ZBAlertView&) = delete;
    ZBAlertView& operator=(const ZBAlertView&) = delete;
    ~ZBAlertView();

    void adjustAlertView();
    void dismessAlert();
    void cancelBtnAction(UIControl* sender);
    void showAlertWithMessage(const std::string& message, unsigned type,
                              const std::shared_ptr<ZBAlertViewDelegate>& delegate);
    // The dismissal after `seconds` on the main run loop. It only takes down the show it was scheduled for: a box
    // shown meanwhile stays.
    void autoDismessAlertAfterDelays(double seconds);
    // On the next turn of the run loop, not inside the caller.
    void dismiss();
    // Text of length above 0: text mode for 1.5 s; nil or empty: the spinner until dismiss().
    void show(const std::optional<std::string>& text, const std::shared_ptr<ZBAlertViewDelegate>& delegate);

    std::shared_ptr<ZBAlertViewDelegate> ca_delegate() const { return ca_delegate_; }
    void setCa_delegate(const std::shared_ptr<ZBAlertViewDelegate>& d) { ca_delegate_ = d; }
    const std::shared_ptr<UIAlertView>& cAlert() const { return cAlert_; }
    void setCAlert(const std::shared_ptr<UIAlertView>& a) { cAlert_ = a; }
    const std::shared_ptr<UILabel>& cMessageLb() const { return cMessageLb_; }
    void setCMessageLb(const std::shared_ptr<UILabel>& l) { cMessageLb_ = l; }
    const std::shared_ptr<UIActivityIndicatorView>& cActivity() const { return cActivity_; }
    void setCActivity(const std::shared_ptr<UIActivityIndicatorView>& a) { cActivity_ = a; }
    const std::shared_ptr<UIImageView>& cBgImgView() const { return cBgImgView_; }
    void setCBgImgView(const std::shared_ptr<UIImageView>& v) { cBgImgView_ = v; }
    const std::shared_ptr<UIImage>& cBackgroundImage() const { return cBackgroundImage_; }
    void setCBackgroundImage(const std::shared_ptr<UIImage>& image) { cBackgroundImage_ = image; }
    const std::string& cMessage() const { return cMessage_; }
    void setCMessage(const std::string& m) { cMessage_ = m; }
    unsigned cType() const { return cType_; }
    void setCType(unsigned t) { cType_ = t; }
    bool showing() const { return showing_; }
    void setShowing(bool s) { showing_ = s; }

private:
    ZBAlertView() = default;

    std::shared_ptr<ZBAlertViewDelegate> ca_delegate_;
    std::shared_ptr<UIAlertView> cAlert_;
    std::shared_ptr<UILabel> cMessageLb_;
    std::shared_ptr<UIActivityIndicatorView> cActivity_;
    std::shared_ptr<UIImageView> cBgImgView_;
    std::shared_ptr<UIImage> cBackgroundImage_;
    std::string cMessage_;
    unsigned cType_ = 1;
    bool showing_ = false;
    // Counts shows, so a delayed dismissal can tell whether the box it was meant for is still the one up.
    uint64_t showGeneration_ = 0;
};

// The one HUD of the run (made by the application delegate at start-up).
extern std::shared_ptr<ZBAlertView> gAlert;

namespace tarvel::kit {

// The parts both heads-up boxes build: the stripped alert, the label, the spinner, the background view and the
// clear tap button (added to the alert only when `addTapButton`).
struct HudParts {
    std::shared_ptr<UIAlertView> alert;
    std::shared_ptr<UILabel> label;
    std::shared_ptr<UIActivityIndicatorView> activity;
    std::shared_ptr<UIImageView> background;
    std::shared_ptr<UIButton> tapButton;
};
HudParts makeHudParts(bool addTapButton);

// Lays the box out for the message and type (an empty message forces the spinner, type 2) over the background.
void layoutHud(UIAlertView& alert, UILabel& label, UIActivityIndicatorView& activity, UIImageView& background,
               const std::shared_ptr<UIImage>& backgroundImage, const std::string& message, unsigned& type);

} // namespace tarvel::kit
