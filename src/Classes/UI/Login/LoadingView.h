#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIView.h"

#include <memory>
#include <string>

class UIActivityIndicatorView;

// Told when the start-up view is done, so the application can show what comes next.
class LoadingViewDelegate {
public:
    virtual ~LoadingViewDelegate() = default;
    virtual void finishedLoading() = 0;
};

// The start-up view: the launch picture with a spinner. When the saved login asks for it, it logs in (and then
// reports the push token); either way it hands over through finishedLoading: 3 s after it was made, 3 s after
// an accepted login, or 0.5 s after the member gave up on a failed one.
class LoadingView : public UIView, public NetworkProtocol, public UIAlertViewDelegate {
public:
    static constexpr double kWaitSeconds = 3.0;
    static constexpr double kCancelWaitSeconds = 0.5;
    static constexpr const char* kLoginFailedTitle = "登录失败";
    static constexpr const char* kLoginFailedMessage = "网络错误，是否重试";

    // initWithFrame: the frame passed in is replaced by the phone's (0, 0, 320, 480); the start-up (timers and
    // the automatic login) begins here.
    static std::shared_ptr<LoadingView> create(const CGRect& frame = CGRectMake(0, 0, 320, 480));
    ~LoadingView() override;
    std::string className() const override { return "LoadingView"; }

    std::shared_ptr<LoadingViewDelegate> delg() const { return delg_.lock(); }
    // Not kept alive.
    void setDelg(const std::shared_ptr<LoadingViewDelegate>& delg) { delg_ = delg; }
    // The spinner (the view hierarchy keeps it).
    std::shared_ptr<UIActivityIndicatorView> activity() const { return activity_.lock(); }

    // Stops the spinner and hands over (once).
    void loadEnd();

    // --- NetworkProtocol: the login (107) and the push-token report (135).
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    // --- the retry alert: 0 "取消", 1 "确定".
    void clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

protected:
    LoadingView();

private:
    void start();
    void loginWithSavedRecord();
    void loadEndAfter(double seconds);
    void showRetryAlert();
    std::shared_ptr<LoadingView> self();

    std::weak_ptr<UIActivityIndicatorView> activity_;
    std::weak_ptr<LoadingViewDelegate> delg_;
    bool ended_ = false;
};
