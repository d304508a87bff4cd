/*
 * Keeps a text input bar in place by turning keyboard notifications and text height into frames.
 * Bars are made through initWithFrame, since the delegate link needs an object already held by a
 * shared pointer. initRect_ is the resting place, while originalRect_ is the anchor whose bottom
 * edge textViewDidChange grows from; keyboardWillShow and keyboardFrameWillChange renew that
 * anchor. raisedKeyboard_ ties a show to its later hide.
 */
#include "Classes/Utils/AutoTextView/AutoTextView.h"

#include "Platform/Device/UIDevice.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UIKeyboard.h"

namespace {

// A missing or non-numeric duration gives 0. The key is checked first because operator[] on a
// const JSON object must not be given a key it lacks.
double durationOf(const NSNotification& note) {
    const auto& info = note.userInfo;
    if (info.is_object() && info.contains(UIKeyboardAnimationDurationUserInfoKey) &&
        info[UIKeyboardAnimationDurationUserInfoKey].is_number())
        return info[UIKeyboardAnimationDurationUserInfoKey].get<double>();
    return 0;
}

CGRect endFrameOf(const NSNotification& note) {
    const auto& info = note.userInfo;
    if (info.is_object() && info.contains(UIKeyboardFrameEndUserInfoKey))
        return CGRectFromNSValue(info[UIKeyboardFrameEndUserInfoKey]);
    return CGRectZero;
}

} // namespace

AutoTextView::AutoTextView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::redColor());
    initRect_ = frame;
    // Until the keyboard first comes up the bar's resting place is its only place.
    originalRect_ = frame;

    bgImageView_ = std::make_shared<UIImageView>(bounds());
    insertSubview(bgImageView_, 0);

    aTextView_ = std::make_shared<UITextView>(frame);
    aTextView_->setContentOffset(CGPointZero);
    aTextView_->setContentInset(UIEdgeInsetsZero);
    aTextView_->setScrollEnabled(false);
    aTextView_->layer()->setBorderColor(UIColor::grayColor());
    aTextView_->layer()->setBorderWidth(1.0);
    aTextView_->layer()->setCornerRadius(5.0);
    addSubview(aTextView_);
}

std::shared_ptr<AutoTextView> AutoTextView::initWithFrame(const CGRect& frame) {
    auto self = std::make_shared<AutoTextView>(frame);
    // Done here and not in the constructor, as no shared pointer to the bar exists until
    // make_shared returns.
    self->aTextView_->setDelegate(std::static_pointer_cast<UITextViewDelegate>(self));
    self->observeKeyboard();
    return self;
}

AutoTextView::~AutoTextView() {
    auto& center = NSNotificationCenter::defaultCenter();
    center.removeObserver(this, UIKeyboardWillShowNotification);
    center.removeObserver(this, UIKeyboardWillHideNotification);
    // The flag set at registration decides, so the removals mirror what observeKeyboard added.
    if (observesFrameChanges_) center.removeObserver(this, UIKeyboardDidChangeFrameNotification);
}

bool AutoTextView::followsKeyboardFrameChanges() {
    return tarvel::text::doubleValue(UIDevice::currentDevice().systemVersion()) >= 5.0;
}

void AutoTextView::observeKeyboard() {
    auto& center = NSNotificationCenter::defaultCenter();
    // The handlers run only while the bar exists: the destructor removes them first.
    center.addObserver(this, UIKeyboardWillShowNotification, [this](const NSNotification& n) { keyboardWillShow(n); });
    center.addObserver(this, UIKeyboardWillHideNotification, [this](const NSNotification& n) { keyboardWillHide(n); });
    if (followsKeyboardFrameChanges()) {
        observesFrameChanges_ = true;
        center.addObserver(this, UIKeyboardDidChangeFrameNotification,
                           [this](const NSNotification& n) { keyboardFrameWillChange(n); });
    }
}

void AutoTextView::setBackgroundImage(const std::shared_ptr<UIImage>& image) {
    backgroundImage_ = image;
    addBgImage_ = false;
    setNeedsLayout();
}

void AutoTextView::setAlignment(AutoAlignmentSet alignment) {
    alignment_ = alignment;
    setNeedsLayout();
}

void AutoTextView::layoutSubviews() {
    // Placed in layout, not when drawn: what a dump or a tap meets before the first frame is where it shows.
    UIView::layoutSubviews();
    const CGRect b = bounds();
    // The caps are half the bounds at the first layout after a picture is set: bounds of 320 by 40
    // give 160 and 20. Later layouts only resize the image view.
    if (!addBgImage_) {
        if (backgroundImage_)
            bgImageView_->setImage(backgroundImage_->stretchableImageWithLeftCapWidth(
                static_cast<int>(b.width() / 2), static_cast<int>(b.height() / 2)));
        addBgImage_ = true;
    }
    if (backgroundImage_) bgImageView_->setFrame(b);
    aTextView_->setFrame(CGRectMake(alignment_.left, alignment_.top, b.width() - alignment_.left - alignment_.right,
                                    b.height() - alignment_.top - alignment_.bottom));
}

bool AutoTextView::shouldChangeTextInRange(UITextView*, NSRange, const std::string&) {
    return takesTyping_;
}

// The bottom edge of originalRect_ stays fixed and the top moves. With originalRect_ at y 160 and
// 40 high the bottom is 200; text 50 high with insets of 5 above and below gives H 60, so the bar
// starts at y 140.
void AutoTextView::textViewDidChange(UITextView* textView) {
    (void)textView;
    aTextView_->setContentInset(UIEdgeInsetsZero);
    const CGFloat h = aTextView_->contentSize().height;
    if (!aTextView_->text().empty()) {
        if (h <= maxHeight_) {
            const CGFloat H = h + alignment_.top + alignment_.bottom;
            const CGRect f = frame();
            setFrame(CGRectMake(f.origin.x, originalRect_.origin.y + originalRect_.height() - H, f.width(), H));
            setNeedsDisplay();
            aTextView_->setScrollEnabled(false);
        } else {
            aTextView_->setContentInset(UIEdgeInsetsZero);
            // The frame keeps its last size here. maxHeight_ starts at 0, so until it is set, text
            // of any positive height scrolls.
            aTextView_->setScrollEnabled(true);
        }
    } else {
        setFrame(originalRect_);
        setNeedsDisplay();
    }
}

void AutoTextView::keyboardWillShow(const NSNotification& note) {
    if (!aTextView_->isFirstResponder()) {
        // Another field took the keyboard over from the bar: the bar goes back to rest with its draft, and that
        // field's keyboard going away later is none of the bar's business.
        if (raisedKeyboard_) {
            raisedKeyboard_ = false;
            const CGRect target = initRect_;
            UIView::animateWithDuration(durationOf(note), [this, target] { setFrame(target); });
        }
        return;
    }
    raisedKeyboard_ = true;
    // Told before the target is worked out, so a superview height the delegate sets in this call
    // still counts.
    if (auto d = delg()) d->willBecameFirstResponse();
    const CGFloat keyboardHeight = endFrameOf(note).height();
    const CGRect f = frame();
    const CGRect target = CGRectMake(f.origin.x, superViewHeight_ - keyboardHeight - f.height(), f.width(), f.height());
    UIView::animateWithDuration(durationOf(note), [this, target] { setFrame(target); });
    // Read after the block has set the new frame, so later growth is measured from the place on
    // the keyboard.
    originalRect_ = frame();
    aTextView_->setContentInset(UIEdgeInsetsZero);
}

void AutoTextView::keyboardWillHide(const NSNotification& note) {
    if (!raisedKeyboard_) return;
    raisedKeyboard_ = false;
    aTextView_->setContentInset(UIEdgeInsetsZero);
    aTextView_->setText("");
    textViewDidChange(aTextView_.get());
    const CGRect target = initRect_;
    UIView::animateWithDuration(durationOf(note), [this, target] { setFrame(target); });
    // Comes last, when the text is already empty; a delegate that needs the draft must take it
    // earlier.
    if (auto d = delg()) d->didResignFirstResponse();
}

void AutoTextView::keyboardFrameWillChange(const NSNotification& note) {
    if (!aTextView_->isFirstResponder()) return;
    // t is the keyboard's top edge in the superview's coordinates, and the next line shifts the
    // anchor until its bottom meets it. With superViewHeight_ 416 and an end frame at y 244, t is
    // 180; an anchor at y 160, 40 high, moves to 140. The frame itself is left to
    // textViewDidChange.
    const CGFloat t = endFrameOf(note).origin.y - (460 - superViewHeight_) - 20;
    originalRect_.origin.y += t - (originalRect_.origin.y + originalRect_.height());
}
