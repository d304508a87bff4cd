/*
 * Draws a text label and keeps its measurements between redraws. Setters store a property and go
 * through changed(), which drops the cached sizes if the property affects layout, then asks for a
 * redraw. drawRect asks textRectForBounds for a vertically centred rectangle and hands it to
 * drawTextInRect, and both take their font from fittedFont. The const measuring methods fill the
 * caches as they go, so a new property that alters text size has to pass true to changed().
 */
#include "Platform/UI/UILabel.h"

#include "Platform/Graphics/CGContext.h"

#include <algorithm>
#include <cmath>

UILabel::UILabel() : UILabel(CGRectZero) {}

UILabel::UILabel(const CGRect& frame)
    : UIView(frame), font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::blackColor()) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void UILabel::changed(bool remeasure) {
    if (remeasure) {
        fitted_.reset();
        fittedWidth_ = -1;
        // Clearing lineFont_ is what invalidates lineSize_: lineSize compares only fonts and would
        // not notice new text.
        lineFont_.reset();
        rectValid_ = false;
    }
    setNeedsDisplay();
    noteChange();
}

void UILabel::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    changed(true);
}

void UILabel::setFont(const UIFontPtr& font) {
    // A null font falls back to the 17-point system font, so the measuring code can dereference
    // font_ without a check.
    font_ = font ? font : UIFont::systemFontOfSize(17);
    changed(true);
}

void UILabel::setTextColor(const UIColorPtr& c) {
    textColor_ = c ? c : UIColor::blackColor();
    changed(false);
}

void UILabel::setHighlightedTextColor(const UIColorPtr& c) {
    highlightedColor_ = c;
    changed(false);
}

void UILabel::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    changed(false);
}

void UILabel::setEnabled(bool e) {
    enabled_ = e;
    changed(false);
}

void UILabel::setTextAlignment(NSTextAlignment a) {
    alignment_ = a;
    changed(false);
}

void UILabel::setNumberOfLines(int n) {
    // Negative counts become 0, which the layout code treats as no line limit.
    lines_ = std::max(0, n);
    changed(true);
}

void UILabel::setLineBreakMode(NSLineBreakMode m) {
    mode_ = m;
    changed(true);
}

void UILabel::setShadowColor(const UIColorPtr& c) {
    shadowColor_ = c;
    changed(false);
}

void UILabel::setShadowOffset(CGSize o) {
    shadowOffset_ = o;
    changed(false);
}

void UILabel::setAdjustsFontSizeToFitWidth(bool a) {
    adjusts_ = a;
    changed(true);
}

CGSize UILabel::lineSize(const UIFontPtr& f) const {
    if (!lineFont_ || !(*lineFont_ == *f)) {
        lineSize_ = sizeWithFont(text_, f);
        lineFont_ = f;
    }
    return lineSize_;
}

// Shrinks only a one-line, non-empty label with adjusts_ set. The result is kept for the current
// width, so a resize searches again.
UIFontPtr UILabel::fittedFont() const {
    if (!adjusts_ || lines_ != 1 || text_.empty()) return font_;
    const CGFloat width = bounds().size.width;
    if (fitted_ && fittedWidth_ == width) return fitted_;
    CGFloat size = font_->pointSize();
    const CGFloat floor = std::max<CGFloat>(1, minimumFontSize_);
    auto f = font_;
    while (size > floor && sizeWithFont(text_, f).width > width) {
        // Steps down a point at a time but lands exactly on the floor: from 17 with a minimum of
        // 15.5 it tries 17, 16, 15.5. At the floor the text may still be too wide.
        size = std::max(floor, size - 1);
        f = font_->fontWithSize(size);
    }
    fitted_ = f;
    fittedWidth_ = width;
    return f;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    if (text_.empty()) return {0, 0};
    // Measures with font_, not the shrunken font, and ignores the offered width, so one line
    // reports its natural size.
    if (lines_ == 1) return sizeWithFont(text_, font_);
    const CGFloat width = size.width > 0 ? size.width : 0;
    return sizeWithFont(text_, font_, width, mode_, lines_);
}

CGRect UILabel::textRectForBounds(const CGRect& b, int numberOfLines) const {
    auto f = fittedFont();
    CGSize s;
    if (rectValid_ && rectBounds_ == b.size && rectLines_ == numberOfLines) {
        s = rectSize_;
    } else if (numberOfLines == 1) {
        s = lineSize(f);
        s.width = std::min(s.width, b.size.width);
    } else {
        // With 0 lines the height of the bounds is the limit; otherwise the height is left
        // practically open and the line count caps it below.
        s = sizeWithFont(text_, f, CGSizeMake(b.size.width, numberOfLines == 0 ? b.size.height : 1e9), mode_);
        if (numberOfLines > 0) {
            const CGSize limited = sizeWithFont(text_, f, b.size.width, mode_, numberOfLines);
            s.height = std::min(s.height, limited.height);
            s.width = std::min(s.width, limited.width);
        }
    }
    if (!(rectValid_ && rectBounds_ == b.size && rectLines_ == numberOfLines)) {
        rectValid_ = true;
        rectBounds_ = b.size;
        rectLines_ = numberOfLines;
        rectSize_ = s;
    }
    // Keeps room for at least one line in bounds that are too short. With height 10 and a 21-point
    // line, y moves by floor(-5.5) = -6, so the text overhangs both edges.
    s.height = std::min(s.height, std::max(b.size.height, f->lineHeight()));
    const CGFloat y = b.origin.y + std::floor((b.size.height - s.height) / 2);
    return CGRectMake(b.origin.x, y, b.size.width, s.height);
}

void UILabel::drawTextInRect(const CGRect& rect) {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || text_.empty()) return;
    auto f = fittedFont();
    auto draw = [&](const CGRect& r, const UIColor& color) {
        ctx->setFillColor(color);
        if (lines_ == 1) {
            const CGSize s = lineSize(f);
            CGFloat x = r.origin.x;
            const CGFloat w = std::min(s.width, r.size.width);
            if (alignment_ == NSTextAlignmentCenter)
                x += std::floor((r.size.width - w) / 2);
            else if (alignment_ == NSTextAlignmentRight)
                x += r.size.width - w;
            ::drawLineAtPoint(text_, {x, r.origin.y}, r.size.width, f, mode_);
        } else {
            ::drawLinesInRect(text_, r, f, mode_, alignment_, lines_);
        }
    };
    // The shadow goes first so that the text paints over it.
    if (shadowColor_ && !shadowColor_->isClear() && !highlighted_)
        draw(CGRectOffset(rect, shadowOffset_.width, shadowOffset_.height), *shadowColor_);
    UIColorPtr color = (highlighted_ && highlightedColor_) ? highlightedColor_ : textColor_;
    if (!enabled_) color = color->colorWithAlphaComponent(color->alpha() * 0.5);
    draw(rect, *color);
}

void UILabel::drawRect(const CGRect&) {
    drawTextInRect(textRectForBounds(bounds(), lines_));
}
