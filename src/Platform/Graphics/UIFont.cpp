/*
 * Builds font objects from a name and a size, then measures and draws text with them. Measuring
 * goes through the current TextMeasurer, and the sizeWithFont overloads round its answers up to
 * whole points. Drawing goes through drawLayout, which lays the cleaned text out with pango under
 * pango's mutex and puts the lines on a grid made of the font's ascender and line height. The draw
 * functions differ in the layout request, the box and the clip flag they pass to it. drawInRect
 * measures first and then draws, working out the line limit the same way both times.
 */
#include "Platform/Graphics/UIFont.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/PangoText.h"
#include "Platform/Graphics/TextMeasurer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <pango/pangocairo.h>

namespace {

// Ignores case, so "BoldMT" and "semibold" both contain "bold". The casts matter because
// std::tolower is undefined for a negative char, which a UTF-8 byte can be.
bool contains(std::string_view hay, std::string_view needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != hay.end();
}

// Sizes are whole points, rounded up; a hair of floating-point noise above a whole number does not count.
CGFloat ceilPoints(CGFloat v) {
    // 12.3 becomes 13, while 12.0000004 stays 12 because the small subtraction brings it below 12
    // before the ceiling. Zero and negative values give 0.
    return v <= 0 ? 0 : std::ceil(v - 1e-6);
}

// Lines of `lineHeight` that fit in `height`, at least one; 0 (no limit) for an unbounded height.
int linesFitting(CGFloat height, CGFloat lineHeight) {
    // A height of 50 with lines of 20 gives 2, and a height of 10 still gives 1. The small
    // addition keeps a quotient such as 2.9999999 at 3. Testing the line height here also keeps
    // the division below from dividing by zero.
    if (!std::isfinite(height) || height >= 1e7 || lineHeight <= 0) return 0;
    return std::max(1, static_cast<int>(std::floor(height / lineHeight + 1e-6)));
}

// Zero or less means "no limit" on either side, so a plain minimum would be wrong: (3, 0) gives 3,
// (3, 2) gives 2 and (0, 0) stays 0.
int combinedLimit(int a, int b) {
    if (a <= 0) return std::max(0, b);
    if (b <= 0) return a;
    return std::min(a, b);
}

} // namespace

UIFont::UIFont(std::string name, CGFloat pointSize, Weight weight, Style style)
    : name_(std::move(name)), size_(pointSize), weight_(weight), style_(style) {}

const char* UIFont::familyName() {
    return "Noto Sans CJK SC";
}

std::shared_ptr<UIFont> UIFont::systemFontOfSize(CGFloat pointSize) {
    return fontWithName(".SystemFont", pointSize);
}

// The "-Bold" in the name is what makes the font bold, since fontWithName reads the weight out of
// the name. The italic variant works the same way.
std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(CGFloat pointSize) {
    return fontWithName(".SystemFont-Bold", pointSize);
}

std::shared_ptr<UIFont> UIFont::italicSystemFontOfSize(CGFloat pointSize) {
    return fontWithName(".SystemFont-Italic", pointSize);
}

std::shared_ptr<UIFont> UIFont::fontWithName(std::string_view name, CGFloat pointSize) {
    // Written as !(pointSize > 0) so that NaN, which fails every comparison, is refused along with
    // zero and negative sizes. Infinity needs the separate test.
    if (name.empty() || !(pointSize > 0) || !std::isfinite(pointSize)) return nullptr;
    const Weight weight = contains(name, "bold") ? Weight::Bold : Weight::Regular;
    const Style style = contains(name, "italic") || contains(name, "oblique") ? Style::Italic : Style::Upright;
    return std::make_shared<UIFont>(std::string(name), pointSize, weight, style);
}

// Weight and style are read from the name again, not copied, which gives the same result for a
// font that fontWithName made. A bad size gives null here too.
std::shared_ptr<UIFont> UIFont::fontWithSize(CGFloat pointSize) const {
    return fontWithName(name_, pointSize);
}

// The font stores no metrics. These three ask the measurer that is current at the time of the
// call, so fonts that already exist follow a change of measurer.
CGFloat UIFont::ascender() const {
    return tarvel::TextMeasurer::current().metrics(*this).ascender;
}
CGFloat UIFont::descender() const {
    return tarvel::TextMeasurer::current().metrics(*this).descender;
}
CGFloat UIFont::lineHeight() const {
    return tarvel::TextMeasurer::current().metrics(*this).lineHeight;
}

// Measuring.

CGSize sizeWithFont(std::string_view text, const UIFontPtr& font) {
    if (!font || text.empty()) return CGSizeZero;
    auto& m = tarvel::TextMeasurer::current();
    return CGSizeMake(ceilPoints(m.lineWidth(*font, text)), ceilPoints(m.metrics(*font).lineHeight));
}

CGSize sizeWithFont(std::string_view text, const UIFontPtr& font, CGSize size, NSLineBreakMode mode) {
    if (!font || text.empty()) return CGSizeZero;
    auto& m = tarvel::TextMeasurer::current();
    const int lines = linesFitting(size.height, m.metrics(*font).lineHeight);
    const tarvel::TextLayout layout = m.layout(*font, text, size.width, mode, lines);
    CGFloat width = ceilPoints(layout.size.width);
    // Rounding up can pass the limit: a widest line of 99.6 in a width of 99.8 becomes 100 and is
    // cut back to 99.8. A width of zero or less is no limit, so nothing is cut.
    if (size.width > 0) width = std::min(width, size.width);
    return CGSizeMake(width, ceilPoints(layout.size.height));
}

CGSize sizeWithFont(std::string_view text, const UIFontPtr& font, CGFloat width, NSLineBreakMode mode,
                    int numberOfLines) {
    if (!font || text.empty()) return CGSizeZero;
    const tarvel::TextLayout layout =
        tarvel::TextMeasurer::current().layout(*font, text, width, mode, std::max(0, numberOfLines));
    CGFloat w = ceilPoints(layout.size.width);
    if (width > 0) w = std::min(w, width);
    return CGSizeMake(w, ceilPoints(layout.size.height));
}

CGFloat advanceOfCharacter(char32_t codePoint, const UIFontPtr& font) {
    if (!font) return 0;
    return tarvel::TextMeasurer::current().advance(*font, codePoint);
}

CGFloat exactWidthOfText(std::string_view text, const UIFontPtr& font) {
    if (!font || text.empty()) return 0;
    return tarvel::TextMeasurer::current().lineWidth(*font, text);
}

// Drawing. Text is always drawn by pango, laid out by the same rules the pango measurer uses; each line is placed
// on the client's own line grid (baseline at top + ascender, then one line height per line).

namespace {

// Expects text already passed through pangotext::clean, and the same string must go to both the
// layout and linesOf, whose lines are matched by index below. Of the box, the origin and width are
// used and the height is not. A width of 0 turns off clipping and alignment.
void drawLayout(CGContext& ctx, const UIFont& font, const std::string& clean, const tarvel::pangotext::LayoutRequest& r,
                const CGRect& box, NSTextAlignment alignment, bool clipToWidth) {
    namespace pt = tarvel::pangotext;
    cairo_t* cr = ctx.cairo();
    // Held until the function returns, because the layout is still being read while its lines are
    // shown.
    std::lock_guard lock(pt::mutex());
    PangoContext* pc = pt::drawingContext(cr);
    const tarvel::FontMetrics metrics = pt::drawingMetrics(pc, cr, font);
    PangoLayout* layout = pt::drawingLayout(pc, font, clean, r);
    const tarvel::TextLayout lines = pt::linesOf(layout, clean, r, metrics.lineHeight);
    cairo_save(cr);
    // Cuts the sides but leaves a spare line height above and below for tall glyphs. Two lines of
    // 20 with their top at 100 get a clip from 80 to 160. The path is cleared first because
    // cairo_save does not set it aside, and a leftover one would become part of the clip.
    if (clipToWidth && box.size.width > 0) {
        cairo_new_path(cr);
        cairo_rectangle(cr, box.origin.x, box.origin.y - metrics.lineHeight, box.size.width,
                        metrics.lineHeight * (static_cast<double>(lines.lines.size()) + 2));
        cairo_clip(cr);
    }
    ctx.setSourceToFill();
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, static_cast<int>(i));
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        // Pango reports extents in its own units, PANGO_SCALE to one cairo unit. Subtracting the
        // line's own offset puts its logical left edge on the box's left edge.
        CGFloat x = box.origin.x - logical.x / double(PANGO_SCALE);
        // A 150-wide line in a 200-wide box has 50 to spare, so it moves 25 when centred and 50
        // when right-aligned. A line wider than the box has negative room and, when centred, hangs
        // over both sides equally.
        const CGFloat room = box.size.width - lines.lines[i].width;
        if (box.size.width > 0 && alignment == NSTextAlignmentCenter) x += room / 2;
        if (box.size.width > 0 && alignment == NSTextAlignmentRight) x += room;
        // With the top at 10, an ascender of 15 and a line height of 20, the third line has its
        // baseline at 10 + 15 + 40 = 65.
        cairo_move_to(cr, x, box.origin.y + metrics.ascender + metrics.lineHeight * static_cast<CGFloat>(i));
        pango_cairo_show_layout_line(cr, line);
    }
    cairo_restore(cr);
}

} // namespace

CGSize drawAtPoint(std::string_view text, CGPoint point, const UIFontPtr& font) {
    // Measured before the context is looked up, because the size is returned even when nothing can
    // be drawn.
    const CGSize size = sizeWithFont(text, font);
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx || !font || text.empty()) return size;
    tarvel::pangotext::LayoutRequest r;
    r.singleLine = true;
    drawLayout(*ctx, *font, tarvel::pangotext::clean(text), r, CGRectMake(point.x, point.y, 0, 0), NSTextAlignmentLeft,
               false);
    return size;
}

void drawLineAtPoint(std::string_view text, CGPoint point, const UIFontPtr& font) {
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx || !font || text.empty()) return;
    tarvel::pangotext::LayoutRequest r;
    r.singleLine = true;
    drawLayout(*ctx, *font, tarvel::pangotext::clean(text), r, CGRectMake(point.x, point.y, 0, 0), NSTextAlignmentLeft,
               false);
}

void drawLineAtPoint(std::string_view text, CGPoint point, CGFloat width, const UIFontPtr& font,
                     NSLineBreakMode mode) {
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx || !font || text.empty()) return;
    tarvel::pangotext::LayoutRequest r;
    r.singleLine = true;
    r.width = width;
    r.mode = mode;
    drawLayout(*ctx, *font, tarvel::pangotext::clean(text), r, CGRectMake(point.x, point.y, width, 0),
               NSTextAlignmentLeft, true);
}

CGSize drawAtPoint(std::string_view text, CGPoint point, CGFloat width, const UIFontPtr& font, NSLineBreakMode mode) {
    if (!font || text.empty()) return CGSizeZero;
    const CGSize full = sizeWithFont(text, font);
    drawLineAtPoint(text, point, width, font, mode);
    // The width answered comes from the whole text, not the shortened one: a 120-wide text cut to
    // 80 answers 80, even if the truncated line ends a little earlier.
    return CGSizeMake(width > 0 ? std::min(full.width, width) : full.width, full.height);
}

void drawLinesInRect(std::string_view text, const CGRect& rect, const UIFontPtr& font, NSLineBreakMode mode,
                     NSTextAlignment alignment, int numberOfLines) {
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx || !font || text.empty()) return;
    // The tighter of the two limits wins: a 50-high rectangle with lines of 20 fits 2, so asking
    // for 5 lines still gives 2.
    const int lines = combinedLimit(
        linesFitting(rect.height(), tarvel::TextMeasurer::current().metrics(*font).lineHeight), numberOfLines);
    tarvel::pangotext::LayoutRequest r;
    r.width = rect.width();
    r.mode = mode;
    r.maxLines = lines;
    drawLayout(*ctx, *font, tarvel::pangotext::clean(text), r,
               CGRectMake(rect.minX(), rect.minY(), rect.width(), rect.height()), alignment,
               mode == NSLineBreakByClipping);
}

CGSize drawInRect(std::string_view text, const CGRect& rect, const UIFontPtr& font, NSLineBreakMode mode,
                  NSTextAlignment alignment, int numberOfLines) {
    if (!font || text.empty()) return CGSizeZero;
    auto& m = tarvel::TextMeasurer::current();
    const int lines = combinedLimit(linesFitting(rect.height(), m.metrics(*font).lineHeight), numberOfLines);
    // The combined limit goes to the measurement, while drawLinesInRect gets the caller's number
    // and combines it with the height itself. A change to the limit in one place must be made in
    // the other, or the size answered will not match what is drawn.
    const CGSize size = sizeWithFont(text, font, rect.width(), mode, lines);
    drawLinesInRect(text, rect, font, mode, alignment, numberOfLines);
    return size;
}
