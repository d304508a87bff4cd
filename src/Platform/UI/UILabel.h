#pragma once

#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIView.h"

#include <string>

// Text drawn in its bounds: one line by default, centred vertically, cut by the line-break mode. Labels let
// touches through to the views behind them unless userInteractionEnabled is turned on.
class UILabel : public UIView {
public:
    UILabel();
    explicit UILabel(const CGRect& frame);
    std::string className() const override { return "UILabel"; }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    UIFontPtr font() const { return font_; }
    void setFont(const UIFontPtr& font);
    UIColorPtr textColor() const { return textColor_; }
    void setTextColor(const UIColorPtr& c);
    UIColorPtr highlightedTextColor() const { return highlightedColor_; }
    void setHighlightedTextColor(const UIColorPtr& c);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a);
    // 0: as many lines as the height allows.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n);
    NSLineBreakMode lineBreakMode() const { return mode_; }
    void setLineBreakMode(NSLineBreakMode m);
    UIColorPtr shadowColor() const { return shadowColor_; }
    void setShadowColor(const UIColorPtr& c);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize o);
    // One-line labels shrink their font (not below minimumFontSize) until the text fits the width.
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool a);
    CGFloat minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(CGFloat s) {
        minimumFontSize_ = s;
        fitted_.reset();
    }

    // The font the text is drawn with now (smaller than font() when it was shrunk to fit).
    UIFontPtr fittedFont() const;
    CGSize sizeThatFits(CGSize size) const override;
    // Where the text block sits in the bounds, for a given number of lines allowed.
    virtual CGRect textRectForBounds(const CGRect& bounds, int numberOfLines) const;
    virtual void drawTextInRect(const CGRect& rect);
    void drawRect(const CGRect& rect) override;

private:
    // A change of what is drawn; `remeasure` when it changes what the text measures (text, font, lines, mode).
    void changed(bool remeasure);
    // The single-line size of the text in `f`, measured once per text and font.
    CGSize lineSize(const UIFontPtr& f) const;
    // What was measured for the text as it is now (cleared by every change of text or style): the font fitted to
    // a width, the one-line size, and the text block for a bounds size and line count.
    mutable UIFontPtr fitted_;
    mutable CGFloat fittedWidth_ = -1;
    mutable UIFontPtr lineFont_;
    mutable CGSize lineSize_{};
    mutable bool rectValid_ = false;
    mutable CGSize rectBounds_{};
    mutable int rectLines_ = 0;
    mutable CGSize rectSize_{};
    std::string text_;
    UIFontPtr font_;
    UIColorPtr textColor_;
    UIColorPtr highlightedColor_;
    UIColorPtr shadowColor_;
    CGSize shadowOffset_{0, -1};
    bool highlighted_ = false;
    bool enabled_ = true;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    int lines_ = 1;
    NSLineBreakMode mode_ = NSLineBreakByTruncatingTail;
    bool adjusts_ = false;
    CGFloat minimumFontSize_ = 0;
};

using UILabelPtr = std::shared_ptr<UILabel>;
