#pragma once

#include "Platform/Graphics/UIFont.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

struct FontMetrics {
    CGFloat ascender = 0;   // positive
    CGFloat descender = 0;  // negative
    CGFloat lineHeight = 0; // ascender - descender, plus the font's line gap
};

// The outcome of laying a text out in lines: each line's text and exact width, and the exact size of the block.
struct TextLayout {
    struct Line {
        std::string text; // the part of the text on this line (the fixed measurer also shows its "…")
        CGFloat width = 0;
    };
    std::vector<Line> lines;
    CGSize size;            // widest line, lines x line height (exact)
    bool truncated = false; // text was left out (lines dropped, clipped or shortened)
};

// Measures text for layout. The client measures through TextMeasurer::current(), which is the pango measurer
// unless a test installs another one (the fixed measurer below makes layouts computable by hand).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    virtual FontMetrics metrics(const UIFont& font) = 0;
    // Exact advance of one code point.
    virtual CGFloat advance(const UIFont& font, char32_t codePoint) = 0;
    // The advances of `count` code points into `out`, as advance() gives them one by one (a run of text is
    // measured in one call).
    virtual void advances(const UIFont& font, const char32_t* codePoints, size_t count, CGFloat* out);
    // Exact width of the text on one line; line breaks count as glyphs.
    virtual CGFloat lineWidth(const UIFont& font, std::string_view text) = 0;
    // The text in lines of at most `width` (no limit when width <= 0) by the mode; at most maxLines lines
    // (0: no limit); with truncation modes, the last line kept is shortened with "…" when text is left out.
    virtual TextLayout layout(const UIFont& font, std::string_view text, CGFloat width, NSLineBreakMode mode,
                              int maxLines) = 0;

    // Without a lock once a thread has seen the measurer installed last.
    static TextMeasurer& current();
    // Installs a measurer for the whole process; nil restores the pango measurer.
    static void setCurrent(std::shared_ptr<TextMeasurer> measurer);
    // Grows with every setCurrent: what a thread remembers of the current measurer holds while it is unchanged.
    static uint64_t generation();
};

// The current measurer's advances and line height for one font, remembered by the calling thread: a character is
// looked up in a flat page without a lock or a map, and asked of the measurer only the first time this thread
// meets it. Text layout walks every character of a post through it.
class ThreadAdvances {
public:
    // The calling thread's table for the font under the current measurer (a new one after setCurrent).
    static ThreadAdvances& of(const UIFont& font);

    CGFloat advance(char32_t codePoint) {
        const CGFloat w = known(codePoint);
        return w == w ? w : measure(codePoint);
    }
    // The advance when this thread knows it already, else NaN (a loop that must not call out asks this first).
    CGFloat known(char32_t codePoint) const {
        return codePoint < 0x110000 ? pages_[codePoint >> 8][codePoint & 0xFF]
                                    : std::numeric_limits<CGFloat>::quiet_NaN();
    }
    // Measures the character through the current measurer and remembers it.
    CGFloat measure(char32_t codePoint);
    CGFloat lineHeight() const { return lineHeight_; }
    // The pages by code point >> 8, for a loop that looks advances up itself (entry NaN: not measured yet).
    const CGFloat* const* pages() const { return pages_.data(); }

    ThreadAdvances(const ThreadAdvances&) = delete;
    ThreadAdvances& operator=(const ThreadAdvances&) = delete;
    ThreadAdvances() = default;
    ~ThreadAdvances();

private:
    UIFontPtr font_;
    uint64_t generation_ = 0;
    CGFloat lineHeight_ = 0;
    // Every page points somewhere: to a page of its own once a character in it was measured, else to one shared
    // page of NaN.
    std::vector<const CGFloat*> pages_;
    std::vector<std::unique_ptr<CGFloat[]>> ownPages_;
};

// The real measurer: pango with the one font family, kerning and ligatures off, no hinting, so that results are
// the same in a window and headless, at any scale, and a line measures the sum of its characters. Thread-safe.
class PangoTextMeasurer : public TextMeasurer {
public:
    PangoTextMeasurer();
    ~PangoTextMeasurer() override;
    PangoTextMeasurer(const PangoTextMeasurer&) = delete;
    PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

    FontMetrics metrics(const UIFont& font) override;
    CGFloat advance(const UIFont& font, char32_t codePoint) override;
    void advances(const UIFont& font, const char32_t* codePoints, size_t count, CGFloat* out) override;
    CGFloat lineWidth(const UIFont& font, std::string_view text) override;
    TextLayout layout(const UIFont& font, std::string_view text, CGFloat width, NSLineBreakMode mode,
                      int maxLines) override;

    static std::shared_ptr<PangoTextMeasurer> shared();

private:
    // Measures and remembers one advance; the pango lock is held.
    CGFloat measureAdvance(const UIFont& font, char32_t codePoint);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A measurer for logic tests: every character advances a fixed share of the point size (`narrow` for ASCII and
// other narrow characters, `wide` for CJK, full-width forms and emoji); the ascender is 0.8 of the size, the
// descender -0.2, the line height 1.2. Lines break at spaces (word wrap) or anywhere (char wrap).
class FixedTextMeasurer : public TextMeasurer {
public:
    explicit FixedTextMeasurer(CGFloat narrow = 0.5, CGFloat wide = 1.0) : narrow_(narrow), wide_(wide) {}

    FontMetrics metrics(const UIFont& font) override;
    CGFloat advance(const UIFont& font, char32_t codePoint) override;
    CGFloat lineWidth(const UIFont& font, std::string_view text) override;
    TextLayout layout(const UIFont& font, std::string_view text, CGFloat width, NSLineBreakMode mode,
                      int maxLines) override;

private:
    CGFloat narrow_, wide_;
};

// Installs a measurer for the life of a scope (tests), restoring the one before.
class ScopedTextMeasurer {
public:
    explicit ScopedTextMeasurer(std::shared_ptr<TextMeasurer> measurer);
    ~ScopedTextMeasurer();
    ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
    ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

private:
    std::shared_ptr<TextMeasurer> previous_;
};

// Whether a code point takes a full (CJK-wide) advance in the fixed measurer.
bool isWideCharacter(char32_t codePoint);

} // namespace tarvel
