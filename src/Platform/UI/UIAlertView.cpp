/*
 * Draws the pictures for modal boxes, keeps the stack of shown boxes in one overlay window, and
 * lays out and shows alerts. ModalOverlay owns the window, a dimming view and the ordered list of
 * boxes; each change to that list shows the last box alone, or hides the window once the list is
 * empty, and informs the keyboard. An alert's show() measures the box, centres it, hands it to the
 * overlay and then lays it out. Measuring and layout repeat the same padding and button
 * arithmetic, so a change to one has to be made in the other.
 */
#include "Platform/UI/UIAlertView.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActionSheet.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>

namespace {

// The overlay window, its dimming view and the centring in show() all work from this fixed size,
// not from a measured screen.
constexpr CGFloat kScreenWidth = 320;
constexpr CGFloat kScreenHeight = 480;
constexpr CGFloat kPadding = 12;
constexpr CGFloat kButtonHeight = 43;
constexpr CGFloat kButtonGap = 8;
// The box never grows past the screen, whatever the title holds.
constexpr CGFloat kMaxHeight = kScreenHeight - 20;
constexpr double kFadeIn = 0.2;

// Paints a filled, bordered rounded rectangle and makes it stretchable from its middle, so the
// corners keep their shape at any box size. The path is inset by 1 because the 1.5 wide border
// straddles it: 0.75 falls outside the path, which still leaves 0.25 to the picture's edge. Caps
// are half the size, so a 40 by 40 picture gets caps of 20. Gives nil when no image could be made.
std::shared_ptr<UIImage> roundedPicture(CGSize size, CGFloat radius, double r, double g, double b, double a,
                                        double border) {
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    if (CGContextRef ctx = UIGraphicsGetCurrentContext()) {
        ctx->setFillColor(r, g, b, a);
        ctx->beginPath();
        ctx->addRoundedRect(CGRectMake(1, 1, size.width - 2, size.height - 2), radius);
        ctx->fillPath();
        ctx->setStrokeColor(1, 1, 1, border);
        ctx->setLineWidth(1.5);
        ctx->beginPath();
        ctx->addRoundedRect(CGRectMake(1, 1, size.width - 2, size.height - 2), radius);
        ctx->strokePath();
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (!image) return nullptr;
    return image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2), static_cast<int>(size.height / 2));
}

} // namespace

namespace tarvel::ui {

std::shared_ptr<UIImage> alertBoxPicture() {
    // Drawn on the first call only; later callers share the same image.
    static auto picture = roundedPicture(CGSizeMake(40, 40), 10, 0.05, 0.12, 0.3, 0.88, 0.9);
    return picture;
}

std::shared_ptr<UIImage> alertButtonPicture(bool highlighted, bool destructive) {
    // The first call draws all four pictures, whichever one is asked for.
    static auto normal = roundedPicture(CGSizeMake(24, 24), 6, 0.45, 0.52, 0.66, 0.9, 0.5);
    static auto pressed = roundedPicture(CGSizeMake(24, 24), 6, 0.2, 0.3, 0.55, 1, 0.5);
    static auto danger = roundedPicture(CGSizeMake(24, 24), 6, 0.8, 0.12, 0.12, 1, 0.5);
    static auto dangerPressed = roundedPicture(CGSizeMake(24, 24), 6, 0.55, 0.05, 0.05, 1, 0.5);
    if (destructive) return highlighted ? dangerPressed : danger;
    return highlighted ? pressed : normal;
}

// ---------------------------------------------------------------- the overlay

ModalOverlay& ModalOverlay::shared() {
    // Never destroyed: its views must not outlive the animation registry at exit.
    static ModalOverlay* overlay = new ModalOverlay;
    return *overlay;
}

void ModalOverlay::present(const std::shared_ptr<UIView>& box) {
    if (!box) return;
    // The window and its dimming are made by the first box and then kept: an empty overlay only
    // hides them. The dimming is added before any box, so it lies beneath them all.
    if (!window_) {
        window_ = std::make_shared<UIWindow>(CGRectMake(0, 0, kScreenWidth, kScreenHeight));
        window_->setWindowLevel(kWindowLevel);
        window_->setBackgroundColor(UIColor::clearColor());
        // The dimming takes every touch that misses the box, so the screens below get none.
        dim_ = std::make_shared<UIView>(CGRectMake(0, 0, kScreenWidth, kScreenHeight));
        dim_->setBackgroundColor(UIColor::colorWithWhite(0, 0.45));
        window_->addSubview(dim_);
    }
    // A box presented again moves to the end of the list instead of appearing twice, and so
    // becomes the top one.
    boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), box), boxes_.end());
    boxes_.push_back(box);
    window_->addSubview(box);
    restack();
}

// Takes a box out by its address; one that is not in the list is ignored.
void ModalOverlay::remove(UIView* box) {
    auto it = std::find_if(boxes_.begin(), boxes_.end(), [&](const auto& b) { return b.get() == box; });
    if (it == boxes_.end()) return;
    auto keep = *it; // the box may be ours alone: it must outlive its own removal
    boxes_.erase(it);
    keep->removeFromSuperview();
    // restack() may have hidden this box beneath a later one; without this it would still be
    // hidden at its next use.
    keep->setHidden(false);
    restack();
}

bool ModalOverlay::contains(const UIView* box) const {
    return std::any_of(boxes_.begin(), boxes_.end(), [&](const auto& b) { return b.get() == box; });
}

void ModalOverlay::restack() {
    if (!window_) return;
    // Only the last box shows. With three boxes, 0 and 1 are hidden and 2 is visible; removing 2
    // brings 1 back.
    for (size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setHidden(i + 1 != boxes_.size());
    // This comes ahead of the early return so that the keyboard also hears about the last box
    // going.
    UIKeyboard::shared().coverDidChange();
    if (boxes_.empty()) {
        window_->setHidden(true);
        return;
    }
    window_->makeVisible();
    // A finger already down on the screens below belongs to them no more.
    for (auto& w : UIWindow::windows())
        if (w != window_) w->cancelAllTouches();
}

void ModalOverlay::removeAll() {
    // The list is emptied before the views are detached, so anything that looks at it meanwhile
    // finds no boxes. The keyboard is told once at the end, not once per box.
    auto boxes = std::move(boxes_);
    boxes_.clear();
    for (auto& b : boxes) {
        b->removeFromSuperview();
        b->setHidden(false);
    }
    if (window_) window_->setHidden(true);
    UIKeyboard::shared().coverDidChange();
}

} // namespace tarvel::ui

// ---------------------------------------------------------------- the alert

UIAlertView::UIAlertView() : ModalButtonBox(CGRectMake(0, 0, kWidth, 120)) {
    setBackgroundColor(UIColor::clearColor());
    background_ = std::make_shared<UIImageView>(bounds());
    background_->setImage(tarvel::ui::alertBoxPicture());
    addSubview(background_);
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    messageLabel_ = std::make_shared<UILabel>();
    messageLabel_->setFont(UIFont::systemFontOfSize(15));
    for (auto& label : {titleLabel_, messageLabel_}) {
        label->setTextColor(UIColor::whiteColor());
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setNumberOfLines(0);
        label->setLineBreakMode(NSLineBreakByWordWrapping);
        // A label stays hidden until setTitle or setMessage gives it a text.
        label->setHidden(true);
        addSubview(label);
    }
}

UIAlertView::~UIAlertView() = default;

std::shared_ptr<UIAlertView> UIAlertView::initWithTitle(const std::optional<std::string>& title,
                                                        const std::optional<std::string>& message,
                                                        const std::shared_ptr<UIAlertViewDelegate>& delegate,
                                                        const std::optional<std::string>& cancelButtonTitle,
                                                        const std::vector<std::string>& otherButtonTitles) {
    auto alert = std::make_shared<UIAlertView>();
    alert->setTitle(title);
    alert->setMessage(message);
    alert->setDelegate(delegate);
    // The cancel button is added ahead of the others, and the index handed back is kept as the
    // cancel index.
    if (cancelButtonTitle) alert->cancelIndex_ = alert->addButtonWithTitle(*cancelButtonTitle);
    for (const auto& other : otherButtonTitles)
        alert->addButtonWithTitle(other);
    return alert;
}

void UIAlertView::setTitle(const std::optional<std::string>& title) {
    title_ = title;
    // An absent title hides the label and takes no room. An empty string counts as present: the
    // label is not hidden and boxSize() still adds its 6 points of spacing.
    titleLabel_->setText(title.value_or(""));
    titleLabel_->setHidden(!title);
    setNeedsLayout();
}

void UIAlertView::setMessage(const std::optional<std::string>& message) {
    message_ = message;
    messageLabel_->setText(message.value_or(""));
    messageLabel_->setHidden(!message);
    setNeedsLayout();
}

void UIAlertView::setCancelButtonIndex(int index) {
    // The index is checked against the buttons present now, so add them first: with three buttons
    // 0 to 2 are accepted, while 3 becomes -1, meaning no cancel button.
    cancelIndex_ = (index >= 0 && index < numberOfButtons()) ? index : -1;
    setNeedsLayout();
}

// The lowest index that is not the cancel button: 1 when cancel is 0 and another button follows,
// -1 when there is no other button.
int UIAlertView::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

void UIAlertView::styleButton(UIButton& button, int index) {
    (void)index; // the cancel button's bold title is set at layout, as the cancel index may change
    button.setBackgroundImage(tarvel::ui::alertButtonPicture(false), UIControlStateNormal);
    button.setBackgroundImage(tarvel::ui::alertButtonPicture(true), UIControlStateHighlighted);
}

// Adds up the height from top to bottom, then caps it. Three buttons without texts give 16 + 8 +
// (3 * 43 + 2 * 8) + 14 = 183. Exactly two buttons share one row, which gives 81.
CGSize UIAlertView::boxSize() const {
    const CGFloat inner = kWidth - 2 * kPadding;
    CGFloat h = kPadding + 4;
    if (title_) h += sizeWithFont(*title_, titleLabel_->font(), inner, NSLineBreakByWordWrapping, 0).height + 6;
    if (message_) h += sizeWithFont(*message_, messageLabel_->font(), inner, NSLineBreakByWordWrapping, 0).height + 6;
    const int n = numberOfButtons();
    if (n > 0) {
        const int rows = n == 2 ? 1 : n;
        h += kButtonGap + rows * kButtonHeight + (rows - 1) * kButtonGap;
    }
    h += kPadding + 2;
    return CGSizeMake(kWidth, std::min(h, kMaxHeight));
}

void UIAlertView::layoutSubviews() {
    const CGRect b = bounds();
    background_->setFrame(b);
    const CGFloat inner = kWidth - 2 * kPadding;
    // The buttons keep the bottom of the box; the texts take what is left above them.
    const int n = numberOfButtons();
    const int rows = n == 0 ? 0 : (n == 2 ? 1 : n);
    const CGFloat buttonsH = rows == 0 ? 0 : rows * kButtonHeight + (rows - 1) * kButtonGap + kButtonGap;
    const CGFloat textBottom = b.height() - kPadding - 2 - buttonsH;
    CGFloat y = kPadding + 4;
    auto place = [&](const std::shared_ptr<UILabel>& label, const std::optional<std::string>& text) {
        if (!text) return;
        CGFloat h = sizeWithFont(*text, label->font(), inner, NSLineBreakByWordWrapping, 0).height;
        // The title is placed first and the message gets the rest. After a title cut off at
        // textBottom, y is 6 past it, so the room left is -6; the outer max turns that into a
        // height of 0.
        h = std::max<CGFloat>(0, std::min(h, textBottom - y));
        label->setFrame(CGRectMake(kPadding, y, inner, h));
        y += h + 6;
    };
    for (int i = 0; i < n; ++i)
        buttonViews_[static_cast<size_t>(i)]->titleLabel()->setFont(i == cancelIndex_ ? UIFont::boldSystemFontOfSize(17)
                                                                                      : UIFont::systemFontOfSize(17));
    place(titleLabel_, title_);
    place(messageLabel_, message_);
    if (n == 0) return;
    // buttonsH includes the gap above the buttons, which is taken off again here. For the 183 high
    // box with three buttons, top is 183 - 14 - 145 = 24.
    const CGFloat top = b.height() - kPadding - 2 - (buttonsH - kButtonGap);
    if (n == 2) {
        // Side by side; the cancel button on the left.
        const CGFloat w = (inner - kButtonGap) / 2;
        const int left = cancelIndex_ >= 0 ? cancelIndex_ : 0;
        // With two buttons the indices are 0 and 1, so this is always the other one. Without a
        // cancel button, button 0 goes left.
        const int right = 1 - left;
        buttonViews_[static_cast<size_t>(left)]->setFrame(CGRectMake(kPadding, top, w, kButtonHeight));
        buttonViews_[static_cast<size_t>(right)]->setFrame(
            CGRectMake(kPadding + w + kButtonGap, top, w, kButtonHeight));
        return;
    }
    // Stacked, the cancel button at the bottom.
    CGFloat by = top;
    // With three buttons and cancel at 0, button 1 lands at top, button 2 at top + 51 and the
    // cancel button at top + 102.
    for (int i = 0; i < n; ++i) {
        if (i == cancelIndex_) continue;
        buttonViews_[static_cast<size_t>(i)]->setFrame(CGRectMake(kPadding, by, inner, kButtonHeight));
        by += kButtonHeight + kButtonGap;
    }
    if (cancelIndex_ >= 0)
        buttonViews_[static_cast<size_t>(cancelIndex_)]->setFrame(CGRectMake(kPadding, by, inner, kButtonHeight));
}

// Calling this on an alert that is already shown measures it again and raises it to the top, with
// no delegate calls and no second fade. The alert must be owned by a shared_ptr, as the overlay
// keeps a share of it.
void UIAlertView::show() {
    auto self = std::static_pointer_cast<UIAlertView>(std::const_pointer_cast<UIResponder>(shared_from_this()));
    // Read before present() puts the box in the overlay, since afterwards a first show could not
    // be told from a repeat.
    const bool wasShown = isVisible();
    auto d = delegate();
    if (!wasShown && d) d->willPresentAlertView(this);
    // Measured after willPresentAlertView, so texts or buttons the delegate changes there count
    // towards the size.
    const CGSize size = boxSize();
    setFrame(CGRectMake((kScreenWidth - size.width) / 2, (kScreenHeight - size.height) / 2, size.width, size.height));
    tarvel::ui::ModalOverlay::shared().present(self);
    setNeedsLayout();
    layoutIfNeeded();
    if (wasShown) return;
    if (UIView::areAnimationsEnabled()) {
        setAlpha(0);
        UIView::animateWithDuration(kFadeIn, [this] { setAlpha(1); });
    }
    if (d) d->didPresentAlertView(this);
}

void UIAlertView::notifyClicked(int buttonIndex) {
    if (auto d = delegate()) d->clickedButtonAtIndex(this, buttonIndex);
}

void UIAlertView::notifyWillDismiss(int buttonIndex) {
    if (auto d = delegate()) d->willDismissWithButtonIndex(this, buttonIndex);
}

void UIAlertView::notifyDidDismiss(int buttonIndex) {
    if (auto d = delegate()) d->didDismissWithButtonIndex(this, buttonIndex);
}

void UIAlertView::didLeaveOverlay() {
    // A dismissal during the fade-in must not leave the next show starting half transparent.
    setAlpha(1);
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() {
    std::vector<std::shared_ptr<UIAlertView>> out;
    // The overlay also holds boxes of other kinds, such as action sheets, which the cast skips.
    // Order is kept, so the last alert is the most recently presented one, though another kind of
    // box may lie above it.
    for (auto& box : tarvel::ui::ModalOverlay::shared().boxes())
        if (auto alert = std::dynamic_pointer_cast<UIAlertView>(box)) out.push_back(alert);
    return out;
}

std::shared_ptr<UIAlertView> UIAlertView::topAlert() {
    auto all = visibleAlerts();
    return all.empty() ? nullptr : all.back();
}

void UIAlertView::dismissAllWithoutCallbacks() {
    // This clears the whole overlay, action sheets included, and does not go through the notify
    // methods.
    tarvel::ui::ModalOverlay::shared().removeAll();
}
