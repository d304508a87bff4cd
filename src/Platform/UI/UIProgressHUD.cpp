/*
 * Shows a dark rounded box with a spinner, progress ring or custom view above two lines of text,
 * and can stay up while a task runs on its own thread. The box and ring are drawn, while the rest
 * are subviews; both take their place from the same box calculation, so a change of text or mode
 * needs layout and redraw. Showing and hiding bump a shared counter, which lets a fade that was
 * overtaken by a new show end without effect. A running task holds the HUD, its target and its
 * delegate alive, and its end comes back to the main loop, which joins the thread and hides the
 * HUD.
 */
#include "Platform/UI/UIProgressHUD.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
constexpr CGFloat kMargin = 20;
constexpr CGFloat kPadding = 4;
constexpr CGFloat kIndicatorSide = 37;
constexpr CGFloat kMinBoxSide = 100;
} // namespace

// Starts fully transparent; show brings it up. The keyboard observers capture a plain this, so the
// destructor has to remove them.
UIProgressHUD::UIProgressHUD(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setAlpha(0);
    // The box moves above the keyboard while it is up (and back when it goes).
    for (const auto* name :
         {&UIKeyboardDidShowNotification, &UIKeyboardDidHideNotification, &UIKeyboardDidChangeFrameNotification})
        NSNotificationCenter::defaultCenter().addObserver(this, *name, [this](const NSNotification&) {
            setNeedsLayout();
            setNeedsDisplay();
        });
    indicator_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
    addSubview(indicator_);
    label_ = std::make_shared<UILabel>();
    label_->setFont(UIFont::boldSystemFontOfSize(16));
    details_ = std::make_shared<UILabel>();
    details_->setFont(UIFont::boldSystemFontOfSize(12));
    for (auto& l : {label_, details_}) {
        l->setTextColor(UIColor::whiteColor());
        l->setBackgroundColor(UIColor::clearColor());
        l->setTextAlignment(NSTextAlignmentCenter);
        l->setHidden(true);
        addSubview(l);
    }
}

UIProgressHUD::~UIProgressHUD() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (probe_) tarvel::RunLoop::main().removeActivityProbe(probe_);
    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // first.
    if (worker_.joinable()) worker_.join();
}

std::shared_ptr<UIProgressHUD> UIProgressHUD::initWithWindow(const std::shared_ptr<UIWindow>& window) {
    return initWithView(window);
}

// Only the size is taken from the view, or 320 by 480 when there is none. The HUD is not added to
// the view here.
std::shared_ptr<UIProgressHUD> UIProgressHUD::initWithView(const std::shared_ptr<UIView>& view) {
    const CGRect b = view ? view->bounds() : CGRectMake(0, 0, 320, 480);
    return std::make_shared<UIProgressHUD>(CGRectMake(0, 0, b.width(), b.height()));
}

// The HUD must be owned by a shared_ptr for this to work, so hide and showWhileExecuting can't be
// used on one that lives on the stack.
std::shared_ptr<UIProgressHUD> UIProgressHUD::self() {
    return std::static_pointer_cast<UIProgressHUD>(shared_from_this());
}

void UIProgressHUD::setLabelText(const std::string& text) {
    labelText_ = text;
    label_->setText(text);
    setNeedsLayout();
    setNeedsDisplay();
}

void UIProgressHUD::setDetailsLabelText(const std::string& text) {
    detailsText_ = text;
    details_->setText(text);
    setNeedsLayout();
    setNeedsDisplay();
}

// The mode decides both which subview is visible and whether drawRect paints the ring, hence
// layout and redraw.
void UIProgressHUD::setMode(UIProgressHUDMode mode) {
    mode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

void UIProgressHUD::setProgress(float progress) {
    // NaN would pass through clamp unchanged, since its comparisons are all false, so it is turned
    // into 0 first.
    progress_ = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    setNeedsDisplay();
}

// The view shows only in the custom view mode; layout hides it in the others. Its bounds size at
// layout time is the size it gets in the box.
void UIProgressHUD::setCustomView(const std::shared_ptr<UIView>& view) {
    if (customView_) customView_->removeFromSuperview();
    customView_ = view;
    if (customView_) addSubview(customView_);
    setNeedsLayout();
}

void UIProgressHUD::setDimBackground(bool dim) {
    dim_ = dim;
    setNeedsDisplay();
}

// ---------------------------------------------------------------- layout and drawing

CGRect UIProgressHUD::boxRect() const {
    // Sizes the box around its rows, then centres it. With the 37 point spinner and a label 20
    // high, the height is 37 + 4 + 20 = 61, plus 2 * 20 margin = 101. In a view 320 wide a text
    // counts for at most 240 of the width.
    const CGRect b = bounds();
    const CGFloat maxText = std::max<CGFloat>(0, b.width() - 4 * kMargin);
    CGFloat w = 0, h = 0;
    CGSize top{};
    if (mode_ == UIProgressHUDModeIndeterminate || mode_ == UIProgressHUDModeDeterminate)
        top = CGSizeMake(kIndicatorSide, kIndicatorSide);
    else if (mode_ == UIProgressHUDModeCustomView && customView_)
        top = customView_->bounds().size;
    w = top.width;
    h = top.height;
    for (const auto& [text, font] :
         {std::pair{labelText_, label_->font()}, std::pair{detailsText_, details_->font()}}) {
        if (text.empty()) continue;
        const CGSize s = sizeWithFont(text, font);
        w = std::max(w, std::min(s.width, maxText));
        // Padding goes between rows only, so the first row adds none.
        h += (h > 0 ? kPadding : 0) + s.height;
    }
    w = std::max(kMinBoxSide, w + 2 * kMargin);
    h = std::max(kMinBoxSide, h + 2 * kMargin);
    // While the keyboard is up the box sits in the middle of what the keyboard leaves visible.
    const CGFloat visible = visibleHeight();
    // In a view 480 high with 264 visible, a box 100 high moves from y 190 to 82. The lower bound
    // of 0 keeps the top edge in view when the box is taller than the space left.
    const CGFloat y = visible < b.height() ? std::max<CGFloat>(0, std::round((visible - h) / 2))
                                           : std::round((b.height() - h) / 2);
    return CGRectMake(std::round((b.width() - w) / 2), y, w, h);
}

CGFloat UIProgressHUD::visibleHeight() const {
    const CGRect b = bounds();
    const auto& keyboard = UIKeyboard::shared();
    auto w = window();
    // Without a keyboard or a window the full height counts as visible, which makes boxRect centre
    // the box in the whole view.
    if (!keyboard.isVisible() || !w) return b.height();
    // Both in screen coordinates: the HUD's top and the keyboard's.
    const CGFloat top = convertRectToView(b, nullptr).minY() + w->frame().minY();
    // If the HUD's top is at 20 and the keyboard's at 264, 244 points are left. A keyboard that
    // starts below the HUD leaves the full height, one that starts above its top leaves 0.
    return std::clamp<CGFloat>(keyboard.frame().minY() - top, 0, b.height());
}

// Stacks the rows from the top of a block centred in the box. The row heights and padding must
// match those in boxRect, or the content no longer fits the box; drawRect repeats the sum for the
// ring.
void UIProgressHUD::layoutSubviews() {
    const CGRect box = boxRect();
    const CGFloat maxText = box.width() - 2 * kMargin;
    CGFloat contentH = 0;
    CGSize top{};
    const bool spinner = mode_ == UIProgressHUDModeIndeterminate;
    if (spinner || mode_ == UIProgressHUDModeDeterminate)
        top = CGSizeMake(kIndicatorSide, kIndicatorSide);
    else if (mode_ == UIProgressHUDModeCustomView && customView_)
        top = customView_->bounds().size;
    contentH = top.height;
    const CGSize labelSize = labelText_.empty() ? CGSizeZero : sizeWithFont(labelText_, label_->font());
    const CGSize detailSize = detailsText_.empty() ? CGSizeZero : sizeWithFont(detailsText_, details_->font());
    if (labelSize.height > 0) contentH += (contentH > 0 ? kPadding : 0) + labelSize.height;
    if (detailSize.height > 0) contentH += (contentH > 0 ? kPadding : 0) + detailSize.height;
    CGFloat y = box.midY() - contentH / 2;
    indicator_->setHidden(!spinner);
    if (spinner) {
        indicator_->setFrame(CGRectMake(box.midX() - kIndicatorSide / 2, y, kIndicatorSide, kIndicatorSide));
        // Layout also runs while the HUD is hidden, so the spinner is started only while showing.
        // This also starts it when the mode changes to the spinner during a show.
        if (showing_) indicator_->startAnimating();
    }
    if (customView_) {
        customView_->setHidden(mode_ != UIProgressHUDModeCustomView);
        if (mode_ == UIProgressHUDModeCustomView)
            customView_->setFrame(CGRectMake(box.midX() - top.width / 2, y, top.width, top.height));
    }
    y += top.height;
    label_->setHidden(labelText_.empty());
    if (!labelText_.empty()) {
        if (top.height > 0) y += kPadding;
        label_->setFrame(CGRectMake(box.minX() + kMargin, y, maxText, labelSize.height));
        y += labelSize.height;
    }
    details_->setHidden(detailsText_.empty());
    if (!detailsText_.empty()) {
        y += kPadding;
        details_->setFrame(CGRectMake(box.minX() + kMargin, y, maxText, detailSize.height));
    }
}

void UIProgressHUD::drawRect(const CGRect& rect) {
    (void)rect;
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    if (dim_) {
        ctx->setFillColor(0, 0, 0, 0.5);
        ctx->fillRect(bounds());
    }
    const CGRect box = boxRect();
    ctx->setFillColor(0, 0, 0, 0.8);
    ctx->beginPath();
    ctx->addRoundedRect(box, 10);
    ctx->fillPath();
    if (mode_ == UIProgressHUDModeDeterminate) {
        const CGFloat r = kIndicatorSide / 2 - 2;
        const CGFloat cx = box.midX();
        CGFloat contentH = kIndicatorSide;
        if (!labelText_.empty()) contentH += kPadding + sizeWithFont(labelText_, label_->font()).height;
        if (!detailsText_.empty()) contentH += kPadding + sizeWithFont(detailsText_, details_->font()).height;
        // The same place layoutSubviews leaves free above the labels: the top of the centred block
        // plus half the indicator.
        const CGFloat cy = box.midY() - contentH / 2 + kIndicatorSide / 2;
        ctx->setStrokeColor(1, 1, 1, 1);
        ctx->setLineWidth(2);
        ctx->strokeEllipseInRect(CGRectMake(cx - r, cy - r, 2 * r, 2 * r));
        if (progress_ > 0) {
            ctx->setFillColor(1, 1, 1, 1);
            ctx->beginPath();
            ctx->moveTo(cx, cy);
            // The pie starts at twelve o'clock, which is -M_PI / 2. A progress of 0.25 ends it at
            // angle 0, three o'clock.
            ctx->addArc(cx, cy, r - 2, -M_PI / 2, -M_PI / 2 + 2 * M_PI * progress_, false);
            ctx->closePath();
            ctx->fillPath();
        }
    }
}

// ---------------------------------------------------------------- showing and hiding

void UIProgressHUD::show(bool animated) {
    // Makes the finish of any fade-out still under way stale, so it can't hide the HUD that is
    // being shown now.
    ++generation_;
    showing_ = true;
    setHidden(false);
    setNeedsLayout();
    // Layout is done before the fade starts, so the animation block changes nothing but the alpha.
    layoutIfNeeded();
    if (mode_ == UIProgressHUDModeIndeterminate) indicator_->startAnimating();
    if (animated && UIView::areAnimationsEnabled()) {
        setAlpha(0);
        UIView::animateWithDuration(kFadeDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void UIProgressHUD::hide(bool animated) {
    // A second hide leaves the counter alone, so the first one's finish still counts and the
    // delegate is told once.
    if (!showing_) return;
    showing_ = false;
    const uint64_t generation = ++generation_;
    if (animated && UIView::areAnimationsEnabled()) {
        UIView::animateWithDuration(kFadeDuration, [this] { setAlpha(0); });
        // The strong reference keeps the HUD alive through the fade even if its owner lets go of
        // it.
        auto me = self();
        tarvel::RunLoop::main().performAfter(kFadeDuration, [me, generation] { me->hideFinished(generation); });
    } else {
        setAlpha(0);
        // Without animation the finish runs at once, so the delegate is told before hide returns.
        hideFinished(generation);
    }
}

// When the delay is over this is a plain hide: it does nothing if the HUD is already hidden. The
// pending call holds the HUD alive until then.
void UIProgressHUD::hide(bool animated, double afterDelay) {
    auto me = self();
    tarvel::RunLoop::main().performAfter(std::max(0.0, afterDelay), [me, animated] { me->hide(animated); });
}

void UIProgressHUD::hideFinished(uint64_t generation) {
    // For example, a hide that took number 2 followed by a show that took 3 makes the late call
    // with 2 return here.
    if (generation != generation_) return; // shown again meanwhile
    // Leaving the superview or releasing the keep-alives may drop the last other reference, and
    // members are still used after that.
    auto keep = self();
    setHidden(true);
    indicator_->stopAnimating();
    // The delegate held since the task began comes first; after a plain show there is none, and
    // the current delegate is used.
    auto d = delegateWhileRunning_ ? delegateWhileRunning_ : delegate();
    if (removeOnHide_) removeFromSuperview();
    if (d) d->hudWasHidden(this);
    // The task's keep-alives go only once its thread is done; the task's end releases them otherwise.
    if (!taskRunning_) {
        delegateWhileRunning_.reset();
        target_.reset();
        selfWhileRunning_.reset();
    }
}

// Runs the task on a new thread with the HUD up until it ends. Answers false, without touching the
// task in progress, when one is still running or its thread is not yet joined. All fields the
// thread and the probe read are set before the thread starts.
bool UIProgressHUD::showWhileExecuting(std::function<void()> task, const std::shared_ptr<void>& target, bool animated) {
    if (taskRunning_ || worker_.joinable()) return false;
    selfWhileRunning_ = self();
    target_ = target;
    delegateWhileRunning_ = delegate();
    task_ = std::move(task);
    taskRunning_ = true;
    // An idle check (runUntilQuiet) waits for the task like for any other work in flight.
    probe_ = tarvel::RunLoop::main().addActivityProbe([this] { return taskRunning_.load(); });
    show(animated);
    worker_ = std::thread([this] {
        try {
            if (task_) task_();
        } catch (const std::exception& e) {
            tarvel::log::error(std::string("UIProgressHUD: the waiting task failed: ") + e.what());
        } catch (...) {
            tarvel::log::error("UIProgressHUD: the waiting task failed");
        }
        // selfWhileRunning_ keeps the HUD alive until this runs on the main loop.
        tarvel::RunLoop::main().post([this] { taskFinished(); });
    });
    return true;
}

void UIProgressHUD::taskFinished() {
    // The finish is posted as the worker's last step, so this join waits only for the thread to
    // wind down. After it nothing else uses task_, which can then be cleared.
    if (worker_.joinable()) worker_.join();
    // The task and whatever it captured go on the main thread.
    task_ = nullptr;
    // Must be false before the hide below, since hideFinished releases the keep-alives only when
    // no task is running.
    taskRunning_ = false;
    if (probe_) {
        tarvel::RunLoop::main().removeActivityProbe(probe_);
        probe_ = 0;
    }
    if (showing_) {
        hide(true);
        return;
    }
    // Hidden while the task ran: hudWasHidden was already told; only the keep-alives are left to go.
    auto keep = std::move(selfWhileRunning_);
    delegateWhileRunning_.reset();
    target_.reset();
}
