#pragma once

#include "Platform/UI/UIView.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class UIProgressHUD;
class UIActivityIndicatorView;
class UILabel;
class UIWindow;

class UIProgressHUDDelegate {
public:
    virtual ~UIProgressHUDDelegate() = default;
    // The HUD has faded out (after hide, or after the waiting task returned). The usual answer removes it from
    // its superview and lets it go.
    virtual void hudWasHidden(UIProgressHUD* hud) { (void)hud; }
};

enum UIProgressHUDMode {
    UIProgressHUDModeIndeterminate, // the spinner
    UIProgressHUDModeDeterminate,   // a ring that fills with `progress`
    UIProgressHUDModeCustomView,
    UIProgressHUDModeText, // the labels only
};

// The progress box: a dark rounded box with a spinner and a label (and a smaller detail label) in the middle of
// the view it covers (of its part above the keyboard while the keyboard is up). It covers the whole of that view and takes every touch there while it shows, so the screen
// under it cannot be used meanwhile. Showing and hiding fade on the run loop's clock.
//
// showWhileExecuting runs a waiting task on a worker thread (typically polling an atomic flag the screen clears
// when its request returns); when the task returns the HUD hides on the main loop and then tells its delegate
// hudWasHidden. Until that call the HUD keeps itself, the task's target and the delegate alive, so a screen
// popped meanwhile is destroyed only afterwards, on the main thread.
class UIProgressHUD : public UIView {
public:
    explicit UIProgressHUD(const CGRect& frame);
    ~UIProgressHUD() override;
    std::string className() const override { return "UIProgressHUD"; }

    // initWithWindow: / initWithView:: covers the window's (view's) bounds. The caller adds it to a view.
    static std::shared_ptr<UIProgressHUD> initWithWindow(const std::shared_ptr<UIWindow>& window);
    static std::shared_ptr<UIProgressHUD> initWithView(const std::shared_ptr<UIView>& view);

    static constexpr double kFadeDuration = 0.3;

    const std::string& labelText() const { return labelText_; }
    void setLabelText(const std::string& text);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(const std::string& text);
    UIProgressHUDMode mode() const { return mode_; }
    void setMode(UIProgressHUDMode mode);
    float progress() const { return progress_; }
    void setProgress(float progress);
    const std::shared_ptr<UIView>& customView() const { return customView_; }
    void setCustomView(const std::shared_ptr<UIView>& view);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
    bool dimBackground() const { return dim_; }
    void setDimBackground(bool dim);
    std::shared_ptr<UIProgressHUDDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIProgressHUDDelegate>& delegate) { delegate_ = delegate; }

    // Shown between show and the end of its fade-out.
    bool isShowing() const { return showing_; }
    bool taskInProgress() const { return taskRunning_; }

    void show(bool animated);
    // Fades out, then hudWasHidden. Hiding a hidden HUD does nothing.
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    // Shows, runs `task` on a worker thread and hides on the main loop once it returns. `target` (the object
    // the task works for) is kept alive until hudWasHidden has been called. Refused (false) while a task runs.
    bool showWhileExecuting(std::function<void()> task, const std::shared_ptr<void>& target, bool animated);

    const std::shared_ptr<UILabel>& label() const { return label_; }
    const std::shared_ptr<UILabel>& detailsLabel() const { return details_; }
    const std::shared_ptr<UIActivityIndicatorView>& indicator() const { return indicator_; }
    // The box in the middle, in the HUD's coordinates: of the part above the keyboard while it is up.
    CGRect boxRect() const;

    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;
    // Every touch on the HUD ends here.
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }

private:
    // The height of the HUD's part that the keyboard leaves visible (all of it without the keyboard).
    CGFloat visibleHeight() const;
    void taskFinished();
    void hideFinished(uint64_t generation);
    std::shared_ptr<UIProgressHUD> self();

    std::string labelText_, detailsText_;
    UIProgressHUDMode mode_ = UIProgressHUDModeIndeterminate;
    float progress_ = 0;
    bool removeOnHide_ = false;
    bool dim_ = false;
    std::weak_ptr<UIProgressHUDDelegate> delegate_;
    std::shared_ptr<UIActivityIndicatorView> indicator_;
    std::shared_ptr<UILabel> label_, details_;
    std::shared_ptr<UIView> customView_;

    bool showing_ = false;
    uint64_t generation_ = 0; // a show after a hide outruns that hide's fade
    // What the waiting task keeps alive until hudWasHidden.
    std::shared_ptr<UIProgressHUD> selfWhileRunning_;
    std::shared_ptr<void> target_;
    std::shared_ptr<UIProgressHUDDelegate> delegateWhileRunning_;
    std::function<void()> task_;
    std::thread worker_;
    std::atomic<bool> taskRunning_{false};
    int probe_ = 0;
};

using UIProgressHUDPtr = std::shared_ptr<UIProgressHUD>;
