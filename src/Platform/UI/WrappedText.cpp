#include "Platform/UI/WrappedText.h"

#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace tarvel::ui {

namespace {

// Line-break classes, one set per UTF-16 slot.
enum : uint8_t {
    kNewline = 1,
    kBlank = 2,          // a break may follow; it hangs past the line's end instead of pushing it
    kWide = 4,           // a break may come before and after
    kNoBreakBefore = 8,  // closing punctuation, a mark of the character before, a pair's second slot
    kNoBreakAfter = 16,  // opening punctuation, a joiner
    kSecondSlot = 32,    // the second UTF-16 unit of a character outside the BMP: no advance of its own
};

constexpr std::u32string_view kClosing = U"，。、；：！？）」』】》〉〕｝］”’…,.;:!?)]}%";
constexpr std::u32string_view kOpening = U"（「『【《〈〔｛［“‘([{";

uint8_t classOf(char32_t cp) {
    if (cp == '\n') return kNewline;
    if (cp == ' ' || cp == '\t' || cp == 0x3000) return kBlank;
    uint8_t c = 0;
    if (isWideCharacter(cp)) c |= kWide;
    if (text::extendsCharacter(cp) || kClosing.find(cp) != std::u32string_view::npos) c |= kNoBreakBefore;
    if (cp == 0x200D || kOpening.find(cp) != std::u32string_view::npos) c |= kNoBreakAfter;
    if (cp == 0x200D) c |= kNoBreakBefore;
    return c;
}

bool mayBreakBetween(uint8_t before, uint8_t after) {
    if (after & (kNoBreakBefore | kSecondSlot | kBlank)) return false;
    if (before & kNoBreakAfter) return false;
    return (before & (kBlank | kWide)) || (after & kWide);
}

} // namespace

void WrappedText::measure(std::string_view text, size_t byteFrom, size_t unitAt, size_t units) {
    std::vector<char32_t> cps;
    cps.reserve(units);
    size_t i = byteFrom;
    for (size_t u = unitAt; u < unitAt + units && i < text.size();) {
        size_t len = 0;
        const char32_t cp = text::decodeUtf8(text, i, &len);
        cps.push_back(cp);
        classes_[u] = classOf(cp);
        bytes_[u] = static_cast<uint8_t>(len);
        advances_[u] = 0;
        if (len == 4 && u + 1 < unitAt + units) {
            classes_[u + 1] = kSecondSlot;
            bytes_[u + 1] = 0;
            advances_[u + 1] = 0;
            ++u;
        }
        ++u;
        i += len;
    }
    if (!font_ || cps.empty()) return;
    std::vector<CGFloat> adv(cps.size());
    TextMeasurer::current().advances(*font_, cps.data(), cps.size(), adv.data());
    size_t k = 0;
    for (size_t u = unitAt; u < unitAt + units && k < adv.size(); ++u)
        if (!(classes_[u] & kSecondSlot)) advances_[u] = static_cast<float>(adv[k++]);
}

WrappedText::Line WrappedText::wrapLine(size_t start, size_t byteStart, size_t* next, size_t* nextByte,
                                        bool* more) const {
    const size_t n = advances_.size();
    const double room = width_ + 1e-6;
    double w = 0, widthAtBreak = 0;
    size_t breakAt = 0, breakByte = 0;
    bool canBreak = false;
    uint8_t before = 0;
    size_t u = start, b = byteStart;
    for (; u < n; b += bytes_[u], ++u) {
        const uint8_t c = classes_[u];
        if (c & kNewline) {
            *next = u + 1;
            *nextByte = b + 1;
            *more = true;
            return {start, u, byteStart, b, static_cast<CGFloat>(w)};
        }
        if (c & kSecondSlot) continue;
        if (u > start && mayBreakBetween(before, c)) {
            canBreak = true;
            breakAt = u;
            breakByte = b;
            widthAtBreak = w;
        }
        // A blank hangs past the end, and a mark or closing punctuation stays with what it follows.
        if (u > start && !(c & (kBlank | kNoBreakBefore)) && w + advances_[u] > room) {
            *more = true;
            if (canBreak) {
                *next = breakAt;
                *nextByte = breakByte;
                return {start, breakAt, byteStart, breakByte, static_cast<CGFloat>(widthAtBreak)};
            }
            *next = u;
            *nextByte = b;
            return {start, u, byteStart, b, static_cast<CGFloat>(w)};
        }
        w += advances_[u];
        before = c;
    }
    *more = false;
    *next = n;
    *nextByte = b;
    return {start, n, byteStart, b, static_cast<CGFloat>(w)};
}

void WrappedText::reset(std::string_view text, const UIFontPtr& font, CGFloat width) {
    font_ = font;
    width_ = std::max<CGFloat>(1, width);
    const size_t units = text::utf16Length(text);
    advances_.assign(units, 0);
    classes_.assign(units, 0);
    bytes_.assign(units, 0);
    measure(text, 0, 0, units);
    lines_.clear();
    size_t start = 0, byte = 0;
    bool more = true;
    while (more) {
        size_t next = 0, nextByte = 0;
        lines_.push_back(wrapLine(start, byte, &next, &nextByte, &more));
        start = next;
        byte = nextByte;
    }
}

void WrappedText::replace(std::string_view text, size_t from, size_t oldUnits, size_t newUnits) {
    if (lines_.empty()) {
        // Never laid out: there is nothing to keep.
        reset(text, font_, width_);
        return;
    }
    from = std::min(from, advances_.size());
    oldUnits = std::min(oldUnits, advances_.size() - from);
    size_t fromByte = 0;
    // The first line that may change: the one before the edit's, since a word shortened at the start of a line
    // may move up onto the line before it.
    size_t first = lineOfUnit(from);
    if (first > 0) --first;
    // The byte offset of the edit: from the line's start, which lies before it and is unchanged.
    fromByte = lines_[first].byteStart;
    for (size_t u = lines_[first].start; u < from; ++u)
        fromByte += bytes_[u];
    size_t oldBytes = 0;
    for (size_t u = from; u < from + oldUnits; ++u)
        oldBytes += bytes_[u];

    auto grow = [&](auto& v) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(from + oldUnits));
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(from), newUnits, 0);
    };
    grow(advances_);
    grow(classes_);
    grow(bytes_);
    measure(text, fromByte, from, newUnits);
    size_t newBytes = 0;
    for (size_t u = from; u < from + newUnits; ++u)
        newBytes += bytes_[u];

    const auto unitDelta = static_cast<std::ptrdiff_t>(newUnits) - static_cast<std::ptrdiff_t>(oldUnits);
    const auto byteDelta = static_cast<std::ptrdiff_t>(newBytes) - static_cast<std::ptrdiff_t>(oldBytes);
    // Re-wrap from `first` until a line starts where an old line after the edit started (moved by the edit):
    // from there on the text and so the lines are the old ones.
    std::vector<Line> fresh;
    size_t start = lines_[first].start, byte = lines_[first].byteStart;
    size_t old = first + 1;
    size_t resume = lines_.size();
    bool more = true;
    while (more) {
        size_t next = 0, nextByte = 0;
        fresh.push_back(wrapLine(start, byte, &next, &nextByte, &more));
        if (!more) break;
        start = next;
        byte = nextByte;
        if (start < from + newUnits) continue;
        while (old < lines_.size() && static_cast<std::ptrdiff_t>(lines_[old].start) + unitDelta <
                                          static_cast<std::ptrdiff_t>(start))
            ++old;
        if (old < lines_.size() && lines_[old].start >= from + oldUnits &&
            static_cast<std::ptrdiff_t>(lines_[old].start) + unitDelta == static_cast<std::ptrdiff_t>(start)) {
            resume = old;
            break;
        }
    }
    for (size_t k = resume; k < lines_.size(); ++k) {
        Line& l = lines_[k];
        l.start = static_cast<size_t>(static_cast<std::ptrdiff_t>(l.start) + unitDelta);
        l.end = static_cast<size_t>(static_cast<std::ptrdiff_t>(l.end) + unitDelta);
        l.byteStart = static_cast<size_t>(static_cast<std::ptrdiff_t>(l.byteStart) + byteDelta);
        l.byteEnd = static_cast<size_t>(static_cast<std::ptrdiff_t>(l.byteEnd) + byteDelta);
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                 lines_.begin() + static_cast<std::ptrdiff_t>(resume));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
}

size_t WrappedText::lineOfUnit(size_t unit) const {
    if (lines_.empty()) return 0;
    auto it = std::upper_bound(lines_.begin(), lines_.end(), unit,
                               [](size_t u, const Line& l) { return u < l.start; });
    return it == lines_.begin() ? 0 : static_cast<size_t>(it - lines_.begin()) - 1;
}

CGFloat WrappedText::offsetInLine(size_t line, size_t unit) const {
    if (lines_.empty()) return 0;
    const Line& l = lines_[std::min(line, lines_.size() - 1)];
    double x = 0;
    for (size_t u = l.start; u < std::min(unit, l.end); ++u)
        x += advances_[u];
    return static_cast<CGFloat>(x);
}

size_t WrappedText::unitAtOffset(size_t line, CGFloat x) const {
    if (lines_.empty()) return 0;
    const Line& l = lines_[std::min(line, lines_.size() - 1)];
    double at = 0;
    size_t best = l.start;
    double bestDistance = std::abs(x);
    for (size_t u = l.start; u < l.end; ++u) {
        at += advances_[u];
        if (u + 1 < advances_.size() && (classes_[u + 1] & kSecondSlot)) continue;
        if (std::abs(x - at) < bestDistance) {
            bestDistance = std::abs(x - at);
            best = u + 1;
        }
    }
    return best;
}

} // namespace tarvel::ui
