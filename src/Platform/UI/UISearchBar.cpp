/*
 * Wraps a text field, a cancel button and an optional row of scope buttons in one bar, and passes
 * what happens in them to the bar's own delegate. The text, placeholder, keyboard and editing
 * state live in the field, so those methods simply forward to it. Field events arrive through
 * FieldDelegate and the changed event; the buttons call cancelTapped and scopeTapped. Setters
 * store state and ask for layout or drawing. layoutSubviews then places the parts, and drawRect
 * paints the background, including the scope cells at the frames that layout gave the buttons.
 */
#include "Platform/UI/UISearchBar.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UITextField.h"

#include <algorithm>

namespace {
constexpr CGFloat kFieldInset = 6;
constexpr CGFloat kCancelWidth = 52;
} // namespace

// Turns the search field's calls into the bar's own.
class UISearchBar::FieldDelegate : public UITextFieldDelegate {
public:
    // A plain pointer, since the bar holds this object and a shared pointer back to it would keep
    // both alive for good.
    explicit FieldDelegate(UISearchBar* bar) : bar_(bar) {}
    bool textFieldShouldBeginEditing(UITextField*) override {
        auto d = bar_->delegate();
        // Without a delegate the answer is yes, so a bar nobody listens to can still be edited.
        return !d || d->searchBarShouldBeginEditing(bar_);
    }
    void textFieldDidBeginEditing(UITextField*) override {
        if (auto d = bar_->delegate()) d->searchBarTextDidBeginEditing(bar_);
    }
    bool textFieldShouldEndEditing(UITextField*) override {
        auto d = bar_->delegate();
        return !d || d->searchBarShouldEndEditing(bar_);
    }
    void textFieldDidEndEditing(UITextField*) override {
        if (auto d = bar_->delegate()) d->searchBarTextDidEndEditing(bar_);
    }
    bool shouldChangeCharactersInRange(UITextField*, NSRange range, const std::string& text) override {
        auto d = bar_->delegate();
        return !d || d->shouldChangeTextInRange(bar_, range, text);
    }
    bool textFieldShouldReturn(UITextField*) override {
        // The return key is the search key; the keyboard stays until the screen takes it away.
        if (auto d = bar_->delegate()) d->searchBarSearchButtonClicked(bar_);
        return false;
    }

private:
    UISearchBar* bar_; // the bar owns this object
};

UISearchBar::UISearchBar() : UISearchBar(CGRectMake(0, 0, 320, kBarHeight)) {}

UISearchBar::UISearchBar(const CGRect& frame) : UIView(frame) {
    tarvel::ui::registerTextInputClasses();
    tint_ = UIColor::colorWithRed(0.63, 0.69, 0.76, 1);
    field_ = std::make_shared<UITextField>();
    field_->setBorderStyle(UITextBorderStyleRoundedRect);
    field_->setFont(UIFont::systemFontOfSize(14));
    field_->setClearButtonMode(UITextFieldViewModeWhileEditing);
    field_->setReturnKeyType(UIReturnKeySearch);
    field_->setAutocorrectionType(UITextAutocorrectionTypeNo);
    field_->setIdentifier("searchField");
    // Also serves as the target object for the actions registered below. The bar cannot pass
    // itself, as shared_from_this does not work until construction is over and a shared_ptr owns
    // the object.
    fieldDelegate_ = std::make_shared<FieldDelegate>(this);
    field_->setDelegate(fieldDelegate_);
    // Typing reaches the bar's delegate through the field's changed event (user edits only).
    field_->addTarget(
        fieldDelegate_,
        [this](UIControl*, UIEvent*) {
            if (auto d = delegate()) d->textDidChange(this, field_->text());
        },
        UIControlEventEditingChanged);
    addSubview(field_);
    cancel_ = UIButton::buttonWithType(UIButtonTypeCustom);
    cancel_->setTitle("取消", UIControlStateNormal);
    cancel_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    cancel_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(13));
    cancel_->layer()->setCornerRadius(5);
    cancel_->layer()->setBorderWidth(1);
    cancel_->layer()->setBorderColor(UIColor::colorWithWhite(0.3, 0.6));
    cancel_->setHidden(true);
    cancel_->addTarget(
        fieldDelegate_, [this](UIControl*, UIEvent*) { cancelTapped(); }, UIControlEventTouchUpInside);
    addSubview(cancel_);
    // Called directly because the base constructor cannot reach this class's overrides, so no
    // earlier step has placed the field and the button.
    layoutSubviews();
}

UISearchBar::~UISearchBar() = default;

std::string UISearchBar::text() const {
    return field_->text();
}
void UISearchBar::setText(const std::string& text) {
    field_->setText(text);
}
std::string UISearchBar::placeholder() const {
    return field_->placeholder();
}
void UISearchBar::setPlaceholder(const std::string& placeholder) {
    field_->setPlaceholder(placeholder);
}
UIKeyboardType UISearchBar::keyboardType() const {
    return field_->keyboardType();
}
void UISearchBar::setKeyboardType(UIKeyboardType type) {
    field_->setKeyboardType(type);
}

void UISearchBar::setTintColor(const UIColorPtr& tint) {
    // The tint may be null; layoutSubviews then uses gray for the cancel button. That button's
    // colour is set only during layout, which rebuildScopeButtons requests whether or not the
    // scope row is shown.
    tint_ = tint;
    setNeedsDisplay();
    rebuildScopeButtons();
}

void UISearchBar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
}

void UISearchBar::setShowsCancelButton(bool shows, bool animated) {
    // Setting the current value again does nothing, so it cannot start a second animation.
    if (showsCancel_ == shows) return;
    showsCancel_ = shows;
    setNeedsLayout();
    // The layout has to run inside the animation block for the new frames to be animated; the
    // request for layout made just before gives layoutIfNeeded something to do.
    if (animated && UIView::areAnimationsEnabled())
        UIView::animateWithDuration(0.2, [this] { layoutIfNeeded(); });
    else
        layoutIfNeeded();
}

void UISearchBar::setScopeButtonTitles(const std::vector<std::string>& titles) {
    scopeTitles_ = titles;
    // Keeps the selection valid when the list shrinks: index 2 becomes 1 when two titles remain.
    // The inner max makes the upper limit 0 for an empty list, where it would otherwise be -1 and
    // below the lower limit.
    selectedScope_ = std::clamp(selectedScope_, 0, std::max(0, static_cast<int>(titles.size()) - 1));
    rebuildScopeButtons();
}

void UISearchBar::setSelectedScopeButtonIndex(int index) {
    // With no titles there is nothing to select and the call is ignored. An index outside the list
    // goes to the nearest end. The delegate is not told of changes made here, only of taps.
    if (scopeTitles_.empty()) return;
    selectedScope_ = std::clamp(index, 0, static_cast<int>(scopeTitles_.size()) - 1);
    // Runs over the buttons rather than the titles, because there are no buttons while the scope
    // row is hidden. The selection is still stored and applied when they are built.
    for (size_t i = 0; i < scopeButtons_.size(); ++i)
        scopeButtons_[i]->setSelected(static_cast<int>(i) == selectedScope_);
}

void UISearchBar::setShowsScopeBar(bool shows) {
    showsScope_ = shows;
    rebuildScopeButtons();
}

void UISearchBar::rebuildScopeButtons() {
    // Clearing the vector only drops the bar's own references; the buttons would stay on screen if
    // they were not first taken out of the view.
    for (auto& b : scopeButtons_)
        b->removeFromSuperview();
    scopeButtons_.clear();
    if (!showsScope_) return setNeedsLayout();
    for (size_t i = 0; i < scopeTitles_.size(); ++i) {
        auto b = UIButton::buttonWithType(UIButtonTypeCustom);
        b->setTitle(scopeTitles_[i], UIControlStateNormal);
        b->setTitleColor(UIColor::darkGrayColor(), UIControlStateNormal);
        b->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
        b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(13));
        b->layer()->setBorderWidth(1);
        b->layer()->setBorderColor(UIColor::colorWithWhite(0.4, 1));
        // The buttons are new, so the stored selection has to be put back on each rebuild.
        b->setSelected(static_cast<int>(i) == selectedScope_);
        // Captured by value, so each button keeps its own position after the loop variable has
        // moved on. The list and the buttons are rebuilt together, which keeps these positions
        // matching the titles.
        const int index = static_cast<int>(i);
        b->addTarget(
            fieldDelegate_, [this, index](UIControl*, UIEvent*) { scopeTapped(index); }, UIControlEventTouchUpInside);
        addSubview(b);
        scopeButtons_.push_back(b);
    }
    setNeedsLayout();
}

void UISearchBar::scopeTapped(int index) {
    // A tap on the scope already selected is not reported. For any other, the selection is updated
    // first, so the delegate reads the new state from the bar.
    if (index == selectedScope_) return;
    setSelectedScopeButtonIndex(index);
    if (auto d = delegate()) d->selectedScopeButtonIndexDidChange(this, index);
}

void UISearchBar::cancelTapped() {
    // The delegate often removes the bar's screen in response to cancel; this reference keeps the
    // bar alive until the call returns.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->searchBarCancelButtonClicked(this);
}

bool UISearchBar::canBecomeFirstResponder() const {
    return field_->canBecomeFirstResponder();
}
bool UISearchBar::becomeFirstResponder() {
    // The field does the editing, so focus goes to it, but only if the bar itself accepts
    // interaction.
    return isUserInteractionEnabled() && field_->becomeFirstResponder();
}
bool UISearchBar::resignFirstResponder() {
    return field_->resignFirstResponder();
}
bool UISearchBar::isEditing() const {
    return field_->isEditing();
}

CGSize UISearchBar::sizeThatFits(CGSize size) const {
    // Room for the scope row is added only when it is shown and has titles. Showing the row does
    // not resize the bar, so the owner has to apply this height.
    return CGSizeMake(size.width, kBarHeight + (showsScope_ && !scopeTitles_.empty() ? kScopeBarHeight : 0));
}

void UISearchBar::setFrame(const CGRect& frame) {
    UIView::setFrame(frame);
    // Layout is done at once here and in setBounds, so the parts have their new frames as soon as
    // the call returns.
    layoutSubviews();
}

void UISearchBar::setBounds(const CGRect& bounds) {
    UIView::setBounds(bounds);
    layoutSubviews();
}

void UISearchBar::layoutSubviews() {
    const CGRect b = bounds();
    const CGFloat cancelW = showsCancel_ ? kCancelWidth + kFieldInset : 0;
    // In a 320 point bar the field is 308 wide, or 250 with the cancel button, which then starts
    // at 262 and leaves a 6 point gap. The max keeps the width from going negative in a very
    // narrow bar.
    field_->setFrame(CGRectMake(kFieldInset, 8, std::max<CGFloat>(0, b.width() - 2 * kFieldInset - cancelW), 28));
    cancel_->setHidden(!showsCancel_);
    cancel_->setBackgroundColor(tint_ ? tint_->colorWithAlphaComponent(1) : UIColor::grayColor());
    cancel_->setFrame(CGRectMake(b.width() - kFieldInset - kCancelWidth, 8, kCancelWidth, 28));
    if (!scopeButtons_.empty()) {
        // The buttons share the width between the margins equally: three of them in a 320 point
        // bar get about 102.7 each. The check for an empty list also avoids a division by zero.
        const CGFloat w = (b.width() - 2 * kFieldInset) / static_cast<CGFloat>(scopeButtons_.size());
        for (size_t i = 0; i < scopeButtons_.size(); ++i)
            scopeButtons_[i]->setFrame(CGRectMake(kFieldInset + w * static_cast<CGFloat>(i), kBarHeight + 6, w, 30));
    }
}

void UISearchBar::drawRect(const CGRect& rect) {
    (void)rect;
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    UIColorPtr tint = tint_;
    // Any style but the default replaces the tint with near black, which the translucent style
    // makes partly see-through.
    if (barStyle_ != UIBarStyleDefault)
        tint = UIColor::colorWithWhite(0.1, barStyle_ == UIBarStyleBlackTranslucent ? 0.7 : 1);
    if (tint) ctx->setFillColor(*tint);
    ctx->fillRect(bounds());
    // Painted in order over the base colour: a light band on the upper half, a dark line along the
    // bottom, then the scope cells, which therefore cover the band.
    ctx->setFillColor(1, 1, 1, 0.25);
    ctx->fillRect(CGRectMake(0, 0, bounds().width(), bounds().height() / 2));
    ctx->setFillColor(0, 0, 0, 0.3);
    ctx->fillRect(CGRectMake(0, bounds().height() - 1, bounds().width(), 1));
    for (size_t i = 0; i < scopeButtons_.size(); ++i) {
        const CGRect f = scopeButtons_[i]->frame();
        if (static_cast<int>(i) == selectedScope_)
            ctx->setFillColor(0.3, 0.4, 0.55, 1);
        else
            ctx->setFillColor(0.93, 0.93, 0.93, 1);
        ctx->fillRect(f);
    }
}

bool UISearchBar::setNibProperty(const std::string& key, const nlohmann::ordered_json& value) {
    // The setter returns nothing, so the comma expression runs it and then yields true. A known
    // key with a value of the wrong type falls through to the final false, just like an unknown
    // key.
    if (key == "text" && value.is_string()) return setText(value.get<std::string>()), true;
    if (key == "placeholder" && value.is_string()) return setPlaceholder(value.get<std::string>()), true;
    if (key == "prompt" && value.is_string()) return setPrompt(value.get<std::string>()), true;
    if (key == "showsCancelButton" && value.is_boolean()) return setShowsCancelButton(value.get<bool>()), true;
    if (key == "showsScopeBar" && value.is_boolean()) return setShowsScopeBar(value.get<bool>()), true;
    if (key == "scopeButtonTitles" && value.is_array()) {
        std::vector<std::string> titles;
        for (const auto& t : value) {
            // One entry that is not text rejects the whole list before anything is applied, so the
            // earlier titles stay.
            if (!t.is_string()) return false;
            titles.push_back(t.get<std::string>());
        }
        return setScopeButtonTitles(titles), true;
    }
    if (key == "tintColor" && value.is_array() && (value.size() == 3 || value.size() == 4)) {
        for (const auto& c : value)
            if (!c.is_number()) return false;
        // Colour channels are given from 0 to 255 but alpha from 0 to 1, so only the first three
        // are divided: 161 becomes about 0.63. Without a fourth number the colour is opaque.
        const double a = value.size() == 4 ? value[3].get<double>() : 1.0;
        setTintColor(UIColor::colorWithRed(value[0].get<double>() / 255, value[1].get<double>() / 255,
                                           value[2].get<double>() / 255, a));
        return true;
    }
    if (key == "barStyle" && value.is_string()) {
        const std::string s = value.get<std::string>();
        if (s == "default") return setBarStyle(UIBarStyleDefault), true;
        if (s == "black") return setBarStyle(UIBarStyleBlack), true;
        if (s == "blackTranslucent") return setBarStyle(UIBarStyleBlackTranslucent), true;
        return false;
    }
    return false;
}

bool UISearchBar::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name != "delegate") return false;
    // A null object or one that does not implement the delegate interface gives null here, and the
    // delegate already set is kept.
    auto d = std::dynamic_pointer_cast<UISearchBarDelegate>(value);
    if (!d) return false;
    setDelegate(d);
    return true;
}
