#pragma once

#include "Platform/UI/UIViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class UILabel;
class UITextView;
class UIView;

namespace tarvel {
class Timer;
}

// A short tip over a screen: a title and a text that come in (faded or slid from one side), stay for a while and
// go again. Its views come from the interface file "ZBAlertView" (outlets titleView, contentView, trueView:
// trueView is the part that moves or fades). One shared instance.
class ZBTipsController : public UIViewController {
public:
    // 0 no animation; 1 fade in and out; 2 slide in from above; 3 from below; 4 from the left; 5 from the right.
    enum Mode : uint32_t { None = 0, Fade = 1, FromTop = 2, FromBottom = 3, FromLeft = 4, FromRight = 5 };
    static constexpr double kAnimationDuration = 1.0;

    explicit ZBTipsController(std::string nibName = "ZBAlertView");
    ~ZBTipsController() override;
    std::string className() const override { return "ZBTipsController"; }

    static std::shared_ptr<ZBTipsController> sharedInstance();
    static void resetSharedInstanceForTests();

    // Stores the mode and the stay, and puts trueView where its entrance starts.
    void setTipsMode(uint32_t mode, double delay);
    void show();
    void disappear();
    void animationStopped(const std::string& animationID, bool finished);
    void timerFired();
    // Hides the tip at once, whatever it was doing.
    void cancel();
    void attachToView(const std::shared_ptr<UIView>& view);

    uint32_t mode() const { return mode_; }
    double delayTime() const { return delayTime_; }
    const std::shared_ptr<UILabel>& titleView() const { return titleView_; }
    void setTitleView(const std::shared_ptr<UILabel>& v) { titleView_ = v; }
    const std::shared_ptr<UITextView>& contentView() const { return contentView_; }
    void setContentView(const std::shared_ptr<UITextView>& v) { contentView_ = v; }
    const std::shared_ptr<UIView>& trueView() const { return trueView_; }
    void setTrueView(const std::shared_ptr<UIView>& v) { trueView_ = v; }
    // The stay timer while the tip stays (nil otherwise).
    std::shared_ptr<tarvel::Timer> timer() const;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    void moveToStart();
    void stopTimer();
    uint32_t mode_ = None;
    double delayTime_ = 5.0;
    std::shared_ptr<UILabel> titleView_;
    std::shared_ptr<UITextView> contentView_;
    std::shared_ptr<UIView> trueView_;
    std::weak_ptr<tarvel::Timer> timer_;
    // Bumped by cancel: the stop calls of animations it cut short belong to a tip that is gone.
    uint64_t generation_ = 0;
};
