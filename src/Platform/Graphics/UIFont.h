#pragma once

#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <string>
#include <string_view>

// How text that does not fit its width or its number of lines is broken. Both spellings the screens use name the
// same values. Wrapping modes wrap at words (a word longer than the line breaks between characters) or at
// characters; the clip and truncation modes wrap at words as well and act on the last line that fits: clipped, or
// shortened with "…" at its head, middle or tail.
enum NSLineBreakMode {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,

    UILineBreakModeWordWrap = NSLineBreakByWordWrapping,
    UILineBreakModeCharacterWrap = NSLineBreakByCharWrapping,
    UILineBreakModeClip = NSLineBreakByClipping,
    UILineBreakModeHeadTruncation = NSLineBreakByTruncatingHead,
    UILineBreakModeTailTruncation = NSLineBreakByTruncatingTail,
    UILineBreakModeMiddleTruncation = NSLineBreakByTruncatingMiddle,
};
using UILineBreakMode = NSLineBreakMode;

enum NSTextAlignment {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,

    UITextAlignmentLeft = NSTextAlignmentLeft,
    UITextAlignmentCenter = NSTextAlignmentCenter,
    UITextAlignmentRight = NSTextAlignmentRight,
};
using UITextAlignment = NSTextAlignment;

// A font of the one family the client draws with (Noto Sans CJK SC, found through fontconfig), at a size in
// points. Whatever name a screen asks for, the family stays the same: only a "Bold" or "Italic"/"Oblique" in the
// name carries over, so layouts are the same on every machine, with or without a window.
// Metrics come from the current text measurer (TextMeasurer.h), so a test that installs the fixed measurer gets
// its metrics too.
class UIFont {
public:
    enum class Weight { Regular, Bold };
    enum class Style { Upright, Italic };

    UIFont(std::string name, CGFloat pointSize, Weight weight, Style style);

    static std::shared_ptr<UIFont> systemFontOfSize(CGFloat pointSize);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(CGFloat pointSize);
    static std::shared_ptr<UIFont> italicSystemFontOfSize(CGFloat pointSize);
    // nil for an empty name or a size that is not a positive number.
    static std::shared_ptr<UIFont> fontWithName(std::string_view name, CGFloat pointSize);
    std::shared_ptr<UIFont> fontWithSize(CGFloat pointSize) const;

    // The family every font draws with.
    static const char* familyName();

    const std::string& fontName() const { return name_; }
    CGFloat pointSize() const { return size_; }
    Weight weight() const { return weight_; }
    Style style() const { return style_; }
    bool isBold() const { return weight_ == Weight::Bold; }
    bool isItalic() const { return style_ == Style::Italic; }

    // Distance from the top of a line to the baseline (positive), from the baseline down to the bottom of the
    // descent (negative, so y + height + descender lies on the baseline), and the height of one line.
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat lineHeight() const;

    // Same family, size, weight and style (the name itself is not compared).
    bool operator==(const UIFont& other) const {
        return size_ == other.size_ && weight_ == other.weight_ && style_ == other.style_;
    }

private:
    std::string name_;
    CGFloat size_;
    Weight weight_;
    Style style_;
};

using UIFontPtr = std::shared_ptr<UIFont>;

// Measuring text. Every size is rounded up to whole points, the way the screens lay text out; a nil font or an
// empty text measures (0, 0).

// One line: the advance width of the text and the font's line height. Line breaks and carriage returns inside
// the text do not start a new line; they are measured (and drawn) as glyphs of the line.
CGSize sizeWithFont(std::string_view text, const UIFontPtr& font);
// Wrapped in the width of `size` by the mode; only the lines whose whole height fits in the height of `size` count
// (always at least one). The width is that of the widest line, never more than the width given.
CGSize sizeWithFont(std::string_view text, const UIFontPtr& font, CGSize size, NSLineBreakMode mode);
// Wrapped in `width` (no limit when width <= 0) and cut to `numberOfLines` lines (0: no limit); with a truncation
// mode the last line kept ends in "…" when the text goes on. What a multi-line label shows.
CGSize sizeWithFont(std::string_view text, const UIFontPtr& font, CGFloat width, NSLineBreakMode mode,
                    int numberOfLines);
// The exact (not rounded) advance of one character, cached per font and code point. With kerning and ligatures
// off, the advances of a line's characters add up to its exact width.
CGFloat advanceOfCharacter(char32_t codePoint, const UIFontPtr& font);
// The exact width of a text on one line (not rounded).
CGFloat exactWidthOfText(std::string_view text, const UIFontPtr& font);

// Drawing text into the current context (CGContext.h) in its fill colour and alpha. Nothing is drawn without a
// current context; the size answered is the measured size either way.

// One line with the top of the line box at `point` (the baseline at point.y + ascender).
CGSize drawAtPoint(std::string_view text, CGPoint point, const UIFontPtr& font);
// drawAtPoint without measuring: for text whose size the caller has laid out already (rich text pieces).
void drawLineAtPoint(std::string_view text, CGPoint point, const UIFontPtr& font);
void drawLineAtPoint(std::string_view text, CGPoint point, CGFloat width, const UIFontPtr& font, NSLineBreakMode mode);
// One line cut to `width` by the mode (clipped, or truncated with "…").
CGSize drawAtPoint(std::string_view text, CGPoint point, CGFloat width, const UIFontPtr& font, NSLineBreakMode mode);
// drawInRect without measuring (the caller measured the text already).
void drawLinesInRect(std::string_view text, const CGRect& rect, const UIFontPtr& font, NSLineBreakMode mode,
                     NSTextAlignment alignment, int numberOfLines);
// Wrapped in the rectangle's width, lines that fit its height, aligned left, centred or right; the first line
// at the top of the rectangle. `numberOfLines` 0 means as many as fit.
CGSize drawInRect(std::string_view text, const CGRect& rect, const UIFontPtr& font,
                  NSLineBreakMode mode = NSLineBreakByWordWrapping, NSTextAlignment alignment = NSTextAlignmentLeft,
                  int numberOfLines = 0);
