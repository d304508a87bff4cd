/*
 * Keeps a button's title, colours and pictures in maps keyed by the control's state bits, and
 * pushes the values for the current state into a label and an image view that it owns. The setters
 * here store their value and call refresh(), which also runs on a state change; it reads state(),
 * updates both subviews and lays them out at once. Layout measures the current image and title as
 * one row, aligns that row in the content rectangle and then applies each part's own insets. The
 * background picture, the system badge and the touch glow have no view: drawOwnContent and
 * drawOverlay paint them.
 */
#include "Platform/UI/UIButton.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/CALayer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

UIButton::UIButton() : UIButton(CGRectZero) {}

// Both subviews start hidden because nothing has been set yet; layoutSubviews shows each one once
// the current state has an image or a non-empty title. The normal title colour is seeded here, so
// a colour lookup ends at white unless the caller replaces it.
UIButton::UIButton(const CGRect& frame)
    : UIControl(frame), titleLabel_(std::make_shared<UILabel>()), imageView_(std::make_shared<UIImageView>()) {
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    titleLabel_->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    titleLabel_->setShadowOffset({0, 0});
    imageView_->setContentMode(UIViewContentModeCenter);
    titleColors_[UIControlStateNormal] = UIColor::whiteColor();
    setOpaque(false);
    addSubview(imageView_);
    addSubview(titleLabel_);
    imageView_->setHidden(true);
    titleLabel_->setHidden(true);
}

// Writes the colour map directly rather than through setTitleColor, so that the single refresh()
// at the end covers all the changes. A custom button keeps the constructor's look.
std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    auto b = std::make_shared<UIButton>();
    b->type_ = type;
    if (type == UIButtonTypeRoundedRect) {
        b->titleColors_[UIControlStateNormal] = UIColor::colorWithRed(0.196, 0.31, 0.522, 1);
        b->titleColors_[UIControlStateHighlighted] = UIColor::whiteColor();
        b->layer()->setCornerRadius(9);
        b->layer()->setBorderWidth(1);
        b->layer()->setBorderColor(UIColor::colorWithWhite(0.6, 1));
        b->setBackgroundColor(UIColor::whiteColor());
    } else if (type != UIButtonTypeCustom) {
        b->setFrame(CGRectMake(0, 0, 22, 22));
        b->setShowsTouchWhenHighlighted(true);
    }
    b->refresh();
    return b;
}

// Matches the whole state value, not single bits: with only normal and selected set, selected plus
// disabled gives the normal value. A stored T{} (an empty title, a null picture or colour) counts
// as not set, so storing one for a state brings its fallback back.
template <class T> T UIButton::lookup(const std::map<unsigned, T>& m, unsigned state) {
    if (auto it = m.find(state); it != m.end() && it->second != T{}) return it->second;
    // Selected and highlighted together: the selected look first, then the highlighted one.
    if ((state & UIControlStateSelected) && (state & UIControlStateHighlighted)) {
        if (auto it = m.find(UIControlStateSelected); it != m.end() && it->second != T{}) return it->second;
    }
    if (auto it = m.find(UIControlStateNormal); it != m.end()) return it->second;
    return T{};
}

void UIButton::setTitle(const std::string& title, unsigned state) {
    titles_[state] = title;
    refresh();
}

std::string UIButton::titleForState(unsigned state) const {
    return lookup(titles_, state);
}

void UIButton::setTitleColor(const UIColorPtr& color, unsigned state) {
    titleColors_[state] = color;
    refresh();
}

UIColorPtr UIButton::titleColorForState(unsigned state) const {
    return lookup(titleColors_, state);
}

void UIButton::setTitleShadowColor(const UIColorPtr& color, unsigned state) {
    shadowColors_[state] = color;
    refresh();
}

UIColorPtr UIButton::titleShadowColorForState(unsigned state) const {
    return lookup(shadowColors_, state);
}

void UIButton::setImage(const UIImagePtr& image, unsigned state) {
    images_[state] = image;
    refresh();
}

UIImagePtr UIButton::imageForState(unsigned state) const {
    return lookup(images_, state);
}

void UIButton::setBackgroundImage(const UIImagePtr& image, unsigned state) {
    backgrounds_[state] = image;
    refresh();
}

UIImagePtr UIButton::backgroundImageForState(unsigned state) const {
    return lookup(backgrounds_, state);
}

void UIButton::setContentEdgeInsets(const UIEdgeInsets& i) {
    contentInsets_ = i;
    refresh();
}

void UIButton::setTitleEdgeInsets(const UIEdgeInsets& i) {
    titleInsets_ = i;
    refresh();
}

void UIButton::setImageEdgeInsets(const UIEdgeInsets& i) {
    imageInsets_ = i;
    refresh();
}

// Replaces the base version, which only asks for a redraw: here the subviews' content and frames
// depend on the state too.
void UIButton::stateDidChange() {
    refresh();
    setNeedsDisplay();
}

namespace {
// How a disabled button without pictures of its own for the state draws the normal ones, and the colour of a
// disabled title that has none of its own.
constexpr CGFloat kDisabledPictureAlpha = 0.4;
// The colour is made on the first call and shared from then on, so nothing is built during static
// initialisation.
UIColorPtr disabledTitleColor() {
    static const UIColorPtr grey = UIColor::colorWithWhite(0.56, 1);
    return grey;
}
} // namespace

// The test lookup() makes in its first step, without the fallbacks: it tells a value set for
// exactly this state from one borrowed from another.
template <class T> bool UIButton::hasOwn(const std::map<unsigned, T>& m, unsigned state) {
    auto it = m.find(state);
    return it != m.end() && it->second != T{};
}

bool UIButton::dims(const std::map<unsigned, UIImagePtr>& pictures) const {
    // The full combination counts. A picture set for disabled alone is not an own picture while
    // the button is disabled and selected, so that state dims.
    const unsigned s = state();
    return (s & UIControlStateDisabled) && adjustsDisabled_ && !hasOwn(pictures, s);
}

// Safe to repeat for the texts, colours and pictures, since each is looked up afresh from the maps
// and the current state.
void UIButton::refresh() {
    const unsigned s = state();
    titleLabel_->setText(titleForState(s));
    // The grey has to be chosen before the lookup, which would otherwise answer with the normal
    // colour. In the other branch a null colour leaves the label's previous one in place.
    if ((s & UIControlStateDisabled) && !hasOwn(titleColors_, s))
        titleLabel_->setTextColor(disabledTitleColor());
    else if (auto c = titleColorForState(s))
        titleLabel_->setTextColor(c);
    UIColorPtr shadow = titleShadowColorForState(s);
    titleLabel_->setShadowColor(shadow);
    if (reversesShadow_ && (s & UIControlStateHighlighted))
        titleLabel_->setShadowOffset({-titleLabel_->shadowOffset().width, -titleLabel_->shadowOffset().height});
    imageView_->setImage(imageForState(s));
    // Set on every refresh, so the alpha goes back to 1 when the button is enabled again.
    imageView_->setAlpha(dims(images_) ? kDisabledPictureAlpha : 1);
    // Layout runs at once instead of waiting for the next pass, because a new title or image
    // changes the frames and which subviews are hidden.
    setNeedsLayout();
    layoutSubviews();
    setNeedsDisplay();
}

// Measured with the label's present font, so a font changed through titleLabel() counts from the
// next layout on.
CGSize UIButton::titleSize() const {
    const std::string t = currentTitle();
    if (t.empty()) return {0, 0};
    return sizeWithFont(t, titleLabel_->font());
}

CGSize UIButton::imageSize() const {
    auto img = currentImage();
    return img ? img->size() : CGSize{0, 0};
}

CGRect UIButton::contentRectForBounds(const CGRect& b) const {
    return UIEdgeInsetsInsetRect(b, contentInsets_);
}

namespace {
// Callers clamp size to avail first, so the offset is not negative. Flooring keeps centred content
// from adding half points: 44 available and 19 used leaves 25, and the offset is 12 rather than
// 12.5.
CGFloat place(UIControlContentHorizontalAlignment a, CGFloat start, CGFloat avail, CGFloat size) {
    switch (a) {
    case UIControlContentHorizontalAlignment::Left:
        return start;
    case UIControlContentHorizontalAlignment::Right:
        return start + avail - size;
    default:
        return start + std::floor((avail - size) / 2);
    }
}
CGFloat placeV(UIControlContentVerticalAlignment a, CGFloat start, CGFloat avail, CGFloat size) {
    switch (a) {
    case UIControlContentVerticalAlignment::Top:
        return start;
    case UIControlContentVerticalAlignment::Bottom:
        return start + avail - size;
    default:
        return start + std::floor((avail - size) / 2);
    }
}
} // namespace

// Image and title are aligned as one row, so the image's x depends on the title's width. In a
// content width of 100, an image of 20 and a title of 50 make 70, and the centred row starts at
// 15. Clamping the total makes an overlong row start at the left edge.
CGRect UIButton::imageRectForContentRect(const CGRect& c) const {
    const CGSize is = imageSize(), ts = titleSize();
    const CGFloat total = is.width + ts.width;
    const CGFloat x = place(contentHorizontalAlignment(), c.origin.x, c.size.width, std::min(total, c.size.width));
    const CGFloat h = std::min(is.height, c.size.height);
    const CGFloat y = placeV(contentVerticalAlignment(), c.origin.y, c.size.height, h);
    CGRect r = CGRectMake(x, y, std::min(is.width, c.size.width), h);
    return UIEdgeInsetsInsetRect(r, imageInsets_);
}

// Must compute the same row start as imageRectForContentRect, or the two would drift apart. With
// the row starting at 15 and an image 20 wide, the title begins at 35.
CGRect UIButton::titleRectForContentRect(const CGRect& c) const {
    const CGSize is = imageSize(), ts = titleSize();
    const CGFloat total = is.width + ts.width;
    const CGFloat x0 = place(contentHorizontalAlignment(), c.origin.x, c.size.width, std::min(total, c.size.width));
    const CGFloat x = x0 + is.width;
    // The title gives way when the row is too long: with a content width of 100, an image of 20
    // and a title of 120, it gets the remaining 80. The lower bound of 0 covers an image that
    // leaves no room.
    const CGFloat w = std::max<CGFloat>(0, std::min(ts.width, c.maxX() - x));
    const CGFloat h = std::min(ts.height, c.size.height);
    const CGFloat y = placeV(contentVerticalAlignment(), c.origin.y, c.size.height, h);
    CGRect r = CGRectMake(x, y, w, h);
    return UIEdgeInsetsInsetRect(r, titleInsets_);
}

void UIButton::layoutSubviews() {
    const CGRect c = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(c));
    imageView_->setHidden(!currentImage());
    titleLabel_->setFrame(titleRectForContentRect(c));
    titleLabel_->setHidden(currentTitle().empty());
}

// The proposed size is ignored. An image of 20 and a title of 50 with content insets of 10 on both
// sides ask for a width of 90; a background picture 120 wide raises that to 120. The title's and
// image's own insets only shift the parts and do not count.
CGSize UIButton::sizeThatFits(CGSize) const {
    const CGSize is = imageSize(), ts = titleSize();
    CGSize s{is.width + ts.width + contentInsets_.left + contentInsets_.right,
             std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom};
    if (auto bg = currentBackgroundImage()) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    return s;
}

void UIButton::drawOwnContent(CGContext& ctx, const CGRect& b) {
    if (type_ == UIButtonTypeRoundedRect && isHighlighted()) {
        // The rounded-rect button turns blue while pressed.
        auto keep = backgroundColor();
        // UIView's drawing takes its fill from the background colour, so the pressed colour is
        // swapped in for this one call and the caller's colour put back afterwards.
        UIView::setBackgroundColor(UIColor::colorWithRed(0.02, 0.45, 0.93, 1));
        UIView::drawOwnContent(ctx, b);
        UIView::setBackgroundColor(keep);
    } else {
        UIView::drawOwnContent(ctx, b);
    }
    if (auto bg = currentBackgroundImage()) {
        ctx.saveGState();
        // Multiplied into the alpha already in force, so a half-transparent context draws the
        // dimmed picture at 0.5 * 0.4 = 0.2. The saved state keeps this from reaching later
        // drawing.
        if (dims(backgrounds_)) ctx.setAlpha(ctx.alpha() * kDisabledPictureAlpha);
        ctx.drawImage(*bg, b, UIViewContentModeScaleToFill);
        ctx.restoreGState();
    }
    if ((type_ == UIButtonTypeDetailDisclosure || type_ == UIButtonTypeContactAdd || type_ == UIButtonTypeInfoLight ||
         type_ == UIButtonTypeInfoDark) &&
        !currentImage()) {
        // A round badge for the system button kinds.
        ctx.saveGState();
        // Leaves a margin of one point: in the 22 by 22 frame the circle is 20 wide and starts at
        // (1, 1).
        const CGFloat d = std::min(b.size.width, b.size.height) - 2;
        const CGRect circle = CGRectMake(b.midX() - d / 2, b.midY() - d / 2, d, d);
        if (type_ == UIButtonTypeInfoLight)
            ctx.setFillColor(1, 1, 1, 1);
        else
            ctx.setFillColor(0.14, 0.44, 0.86, 1);
        ctx.fillEllipseInRect(circle);
        ctx.restoreGState();
    }
}

void UIButton::drawOverlay(CGContext& ctx, const CGRect& b) {
    UIControl::drawOverlay(ctx, b);
    if (isHighlighted()) {
        cairo_t* cr = ctx.cairo();
        cairo_save(cr);
        if (showsTouch_) {
            // A soft white glow in the middle.
            const double r = std::min(b.size.width, b.size.height) / 2;
            cairo_pattern_t* p = cairo_pattern_create_radial(b.midX(), b.midY(), 0, b.midX(), b.midY(), r);
            cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.8);
            cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
            // The context takes its own reference to the pattern, which is why the local one can
            // be released below, after the fill.
            cairo_set_source(cr, p);
            cairo_arc(cr, b.midX(), b.midY(), r, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
        cairo_restore(cr);
    }
}
