/*
 * Shows a column of buttons under an optional title, sliding up from the bottom edge of a 320 by
 * 480 screen. The initialiser adds the buttons in index order and then rebuilds them, so that
 * styling sees the final indices. showInView measures the sheet, hands it to the shared modal
 * overlay and animates its frame, while layoutSubviews places the title and buttons. Measuring and
 * laying out walk the same gaps separately, so a change to one must be made in the other. Button
 * events arrive through the notify methods, which pass them on to the delegate if it is still
 * alive.
 */
#include "Platform/UI/UIActionSheet.h"

#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"

#include <algorithm>

namespace {

constexpr CGFloat kScreenWidth = 320;
constexpr CGFloat kScreenHeight = 480;
constexpr CGFloat kMargin = 20;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kGap = 8;
constexpr CGFloat kCancelGap = 16;
constexpr double kSlide = 0.3;

} // namespace

// The sheet starts just below the screen, and its height of 100 only stands until showInView sets
// the measured one.
UIActionSheet::UIActionSheet() : ModalButtonBox(CGRectMake(0, kScreenHeight, kScreenWidth, 100)) {
    setBackgroundColor(UIColor::colorWithRed(0.12, 0.14, 0.18, 0.92));
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::systemFontOfSize(13));
    titleLabel_->setTextColor(UIColor::colorWithWhite(0.85, 1));
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(NSLineBreakByWordWrapping);
    titleLabel_->setHidden(true);
    addSubview(titleLabel_);
}

UIActionSheet::~UIActionSheet() = default;

std::shared_ptr<UIActionSheet> UIActionSheet::initWithTitle(const std::optional<std::string>& title,
                                                            const std::shared_ptr<UIActionSheetDelegate>& delegate,
                                                            const std::optional<std::string>& cancelButtonTitle,
                                                            const std::optional<std::string>& destructiveButtonTitle,
                                                            const std::vector<std::string>& otherButtonTitles) {
    auto sheet = std::make_shared<UIActionSheet>();
    sheet->setTitle(title);
    sheet->setDelegate(delegate);
    // The index is stored only after the button has been added, and styleButton compares against
    // it, so the buttons are rebuilt at the end.
    if (destructiveButtonTitle) sheet->destructiveIndex_ = sheet->addButtonWithTitle(*destructiveButtonTitle);
    for (const auto& other : otherButtonTitles)
        sheet->addButtonWithTitle(other);
    if (cancelButtonTitle) sheet->cancelIndex_ = sheet->addButtonWithTitle(*cancelButtonTitle);
    sheet->rebuildButtons();
    return sheet;
}

void UIActionSheet::setTitle(const std::optional<std::string>& title) {
    title_ = title;
    titleLabel_->setText(title.value_or(""));
    titleLabel_->setHidden(!title);
    setNeedsLayout();
}

// An index that fits no button becomes -1, meaning no cancel button. Add the button before naming
// it here.
void UIActionSheet::setCancelButtonIndex(int index) {
    cancelIndex_ = (index >= 0 && index < numberOfButtons()) ? index : -1;
    rebuildButtons();
}

void UIActionSheet::setDestructiveButtonIndex(int index) {
    destructiveIndex_ = (index >= 0 && index < numberOfButtons()) ? index : -1;
    rebuildButtons();
}

// Skips the cancel and destructive buttons wherever they stand: with destructive 0, others 1 and 2
// and cancel 3 the answer is 1. It is -1 when no other button exists.
int UIActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

void UIActionSheet::styleButton(UIButton& button, int index) {
    button.titleLabel()->setFont(UIFont::boldSystemFontOfSize(18));
    const bool destructive = index == destructiveIndex_;
    button.setBackgroundImage(tarvel::ui::alertButtonPicture(false, destructive), UIControlStateNormal);
    button.setBackgroundImage(tarvel::ui::alertButtonPicture(true, destructive), UIControlStateHighlighted);
}

// Without a title, three buttons of which one is cancel give 16 + 3 * 44 + 2 * 8 = 164, then 8
// more for the cancel gap and 8 below: 180. The result is capped at 460.
CGFloat UIActionSheet::sheetHeight() const {
    CGFloat h = kGap * 2;
    if (title_)
        h += sizeWithFont(*title_, titleLabel_->font(), kScreenWidth - 2 * kMargin, NSLineBreakByWordWrapping, 0)
                 .height +
             kGap;
    const int n = numberOfButtons();
    if (n > 0) h += n * kButtonHeight + (n - 1) * kGap;
    // The plain gap above the cancel button is already counted, so only the difference is added. A
    // lone cancel button has nothing to be set apart from.
    if (cancelIndex_ >= 0 && n > 1) h += kCancelGap - kGap;
    return std::min(h + kGap, kScreenHeight - 20);
}

void UIActionSheet::layoutSubviews() {
    const CGFloat inner = kScreenWidth - 2 * kMargin;
    CGFloat y = kGap * 2;
    if (title_) {
        // Uses the same font, width and line limit as sheetHeight, so the title takes exactly the
        // room reserved for it.
        const CGFloat h = sizeWithFont(*title_, titleLabel_->font(), inner, NSLineBreakByWordWrapping, 0).height;
        titleLabel_->setFrame(CGRectMake(kMargin, y, inner, h));
        y += h + kGap;
    }
    // In index order, except that the cancel button goes to the bottom, set apart.
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_) continue;
        buttonViews_[static_cast<size_t>(i)]->setFrame(CGRectMake(kMargin, y, inner, kButtonHeight));
        y += kButtonHeight + kGap;
    }
    if (cancelIndex_ >= 0) {
        if (numberOfButtons() > 1) y += kCancelGap - kGap;
        buttonViews_[static_cast<size_t>(cancelIndex_)]->setFrame(CGRectMake(kMargin, y, inner, kButtonHeight));
    }
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
    (void)view;
    // The overlay needs a shared pointer, so the sheet must already be owned by one.
    auto self = std::static_pointer_cast<UIActionSheet>(std::const_pointer_cast<UIResponder>(shared_from_this()));
    // Read before present() puts the sheet in the overlay. Showing a visible sheet again moves it
    // into place without sliding or telling the delegate.
    const bool wasShown = isVisible();
    auto d = delegate();
    if (!wasShown && d) d->willPresentActionSheet(this);
    // Measured after willPresentActionSheet, so a title or button the delegate changes there still
    // counts.
    const CGFloat h = sheetHeight();
    const CGRect target = CGRectMake(0, kScreenHeight - h, kScreenWidth, h);
    tarvel::ui::ModalOverlay::shared().present(self);
    if (!wasShown && UIView::areAnimationsEnabled()) {
        // Starts with its top edge at 480, out of sight; a sheet 180 high then slides to 300.
        setFrame(CGRectMake(0, kScreenHeight, kScreenWidth, h));
        UIView::animateWithDuration(kSlide, [&] { setFrame(target); });
    } else {
        setFrame(target);
    }
    setNeedsLayout();
    layoutIfNeeded();
    // Sent as soon as the slide has been set up, without waiting for it to finish.
    if (!wasShown && d) d->didPresentActionSheet(this);
}

void UIActionSheet::notifyClicked(int buttonIndex) {
    if (auto d = delegate()) d->clickedButtonAtIndex(this, buttonIndex);
}

void UIActionSheet::notifyWillDismiss(int buttonIndex) {
    if (auto d = delegate()) d->willDismissWithButtonIndex(this, buttonIndex);
}

void UIActionSheet::notifyDidDismiss(int buttonIndex) {
    if (auto d = delegate()) d->didDismissWithButtonIndex(this, buttonIndex);
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleSheets() {
    std::vector<std::shared_ptr<UIActionSheet>> out;
    for (auto& box : tarvel::ui::ModalOverlay::shared().boxes())
        if (auto sheet = std::dynamic_pointer_cast<UIActionSheet>(box)) out.push_back(sheet);
    return out;
}

// The sheet presented last. An alert shown after it may be covering it.
std::shared_ptr<UIActionSheet> UIActionSheet::topSheet() {
    auto all = visibleSheets();
    return all.empty() ? nullptr : all.back();
}
