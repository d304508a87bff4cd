#pragma once

#include <memory>
#include <string>

class UIActivityIndicatorView;
class UIAlertView;
class UIButton;
class UIControl;
class UIImage;
class UIImageView;
class UILabel;

class CustomAlertViewDelegate {
public:
    virtual ~CustomAlertViewDelegate() = default;
    virtual void cancelRequestWhenManualDismissAlert() {}
};

// The simpler heads-up box: the same stripped alert with a text or a spinner over a stretchable background, but no
// tap to dismiss, no showing flag and no notification. Its owner shows it and schedules its dismissal directly.
class CustomAlertView : public std::enable_shared_from_this<CustomAlertView> {
public:
    static std::shared_ptr<CustomAlertView> init();
    CustomAlertView(const CustomAlertView&) = delete;
    CustomAlertView& operator=(const CustomAlertView&) = delete;
    ~CustomAlertView();

    void adjustAlertView();
    void dismessAlert();
    // The tap button's action; the button is never put on the box, so a tap does nothing.
    void cancelBtnAction(UIControl* sender);
    void showAlertWithMessage(const std::string& message, unsigned type,
                              const std::shared_ptr<CustomAlertViewDelegate>& delegate);
    void autoDismessAlertAfterDelays(double seconds);

    std::shared_ptr<CustomAlertViewDelegate> ca_delegate() const { return ca_delegate_; }
    void setCa_delegate(const std::shared_ptr<CustomAlertViewDelegate>& d) { ca_delegate_ = d; }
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
    unsigned cType() const { return cType_; }

private:
    CustomAlertView() = default;

    std::shared_ptr<CustomAlertViewDelegate> ca_delegate_;
    std::shared_ptr<UIAlertView> cAlert_;
    std::shared_ptr<UILabel> cMessageLb_;
    std::shared_ptr<UIActivityIndicatorView> cActivity_;
    std::shared_ptr<UIImageView> cBgImgView_;
    std::shared_ptr<UIImage> cBackgroundImage_;
    std::shared_ptr<UIButton> tapButton_;
    std::string cMessage_;
    unsigned cType_ = 1;
};
