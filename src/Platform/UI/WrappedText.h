#pragma once

#include "Platform/Graphics/UIFont.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvel::ui {

// The lines of a multi-line text input, kept between edits. Every character's advance and line-break class is
// kept (one slot per UTF-16 unit, as the input counts), so that an edit re-measures only the characters it
// brings, re-wraps from the line before it until the lines meet the old ones again, and answers the caret's
// place and the line count without laying the whole text out. Lines break after blanks and beside wide (CJK)
// characters, never before closing or after opening punctuation, never inside a composed character; a word
// longer than the line is broken where it overflows; a line break starts a new line, and a text ending in one
// ends in an empty line.
class WrappedText {
public:
    struct Line {
        size_t start = 0;     // UTF-16 units
        size_t end = 0;       // the end of what the line shows (before its line break)
        size_t byteStart = 0; // the same in bytes of the UTF-8 text
        size_t byteEnd = 0;
        CGFloat width = 0;
    };

    // Lays the whole text out in `width` points.
    void reset(std::string_view text, const UIFontPtr& font, CGFloat width);
    // After `oldUnits` units at `from` were replaced: `text` is the whole new text, `newUnits` long at `from`.
    void replace(std::string_view text, size_t from, size_t oldUnits, size_t newUnits);

    const std::vector<Line>& lines() const { return lines_; }
    size_t lineCount() const { return lines_.size(); }
    size_t length() const { return advances_.size(); }
    CGFloat width() const { return width_; }
    // The line a caret at `unit` stands on: at a wrapped line's end it stands at the start of the next one.
    size_t lineOfUnit(size_t unit) const;
    // How far from the start of line `line` a caret at `unit` (on that line or at its end) stands: the sum of the
    // advances before it on the line.
    CGFloat offsetInLine(size_t line, size_t unit) const;
    // The caret place on line `line` nearest to `x` points from the line's start.
    size_t unitAtOffset(size_t line, CGFloat x) const;

private:
    // A line from `start` (units, with its byte offset) up to its end, and where the next one starts (or none).
    Line wrapLine(size_t start, size_t byteStart, size_t* next, size_t* nextByte, bool* more) const;
    void measure(std::string_view text, size_t byteFrom, size_t unitAt, size_t units);

    UIFontPtr font_;
    CGFloat width_ = 0;
    std::vector<float> advances_;
    std::vector<uint8_t> classes_;
    std::vector<uint8_t> bytes_; // UTF-8 bytes of the character starting at this unit (0 in a pair's second slot)
    std::vector<Line> lines_;
};

} // namespace tarvel::ui
