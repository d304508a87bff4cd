#include "Platform/Graphics/TextMeasurer.h"

#include "Platform/Graphics/PangoText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cairo.h>
#include <limits>
#include <cmath>
#include <map>
#include <hb.h>
#include <pango/pangocairo.h>
#include <tuple>
#include <unordered_map>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse the call, even
// behind a defined() check in the same condition.
#define TARVEL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TARVEL_ASAN)
// Fontconfig keeps its configuration and font patterns for the whole process and drops its own pointers to some
// of them, which the leak checker of sanitizer builds reports at exit. They are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace tarvel {

namespace pangotext {

namespace {

struct Env {
    PangoFontMap* fontMap = nullptr;
    PangoContext* measuring = nullptr;
    PangoContext* drawing = nullptr;
    cairo_font_options_t* options = nullptr;
    // What the drawing context was last updated for (drawingContext).
    bool drawnOnce = false;
    cairo_matrix_t drawnMatrix{};
    cairo_font_options_t* drawnSurfaceOptions = nullptr;
    // Keyed by size, bold and italic. Entries are never freed or replaced, so a returned
    // description stays valid and still belongs to this map.
    std::map<std::tuple<double, int, int>, PangoFontDescription*> descriptions;

    Env() {
        fontMap = pango_cairo_font_map_new();
        options = cairo_font_options_create();
        // No hinting anywhere: glyph advances then scale linearly, so a text measures the same in points at any
        // pixel scale, in the window and headless.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        measuring = newContext();
    }

    PangoContext* newContext() const {
        PangoContext* c = pango_font_map_create_context(fontMap);
        pango_cairo_context_set_font_options(c, options);
        // Rounding each glyph position to whole units would undo the linear scaling that the
        // hinting options above are set for.
        pango_context_set_round_glyph_positions(c, FALSE);
        // Fixes the glyph forms chosen for characters that several East Asian languages share,
        // which would otherwise depend on the locale of the process.
        pango_context_set_language(c, pango_language_from_string("zh-cn"));
        pango_context_set_base_dir(c, PANGO_DIRECTION_LTR);
        return c;
    }

    PangoFontDescription* description(const UIFont& font) {
        const auto key = std::make_tuple(font.pointSize(), font.isBold() ? 1 : 0, font.isItalic() ? 1 : 0);
        auto it = descriptions.find(key);
        if (it != descriptions.end()) return it->second;
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, UIFont::familyName());
        pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(d, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // An absolute size bypasses the font map's resolution, so a 12 point font is exactly 12
        // units high in user space, passed as 12 times PANGO_SCALE.
        pango_font_description_set_absolute_size(d, font.pointSize() * PANGO_SCALE);
        descriptions.emplace(key, d);
        return d;
    }
};

Env& env() {
    static Env* e = new Env; // lives for the whole run: pango objects are not torn down at exit
    return *e;
}

} // namespace

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

// Copies each valid run whole and puts one U+FFFD in place of what stopped it, then resumes behind
// it. Every round moves forward at least one byte, so the loop ends.
std::string clean(std::string_view text) {
    std::string out;
    const char* p = text.data();
    const char* end = p + text.size();
    out.reserve(text.size());
    while (p < end) {
        const char* bad = nullptr;
        // With an explicit length, a NUL counts as invalid too, which is how NULs reach the
        // replacement below; `bad` is left at the first offending byte.
        if (g_utf8_validate(p, end - p, &bad)) {
            out.append(p, end);
            break;
        }
        out.append(p, bad);
        out += "\xEF\xBF\xBD";
        // A lone surrogate, written out as its three bytes, was one character: it becomes one replacement.
        // Otherwise skip the NUL or the one invalid byte; what follows is checked again.
        const auto at = [&](ptrdiff_t k) { return bad + k < end ? static_cast<unsigned char>(bad[k]) : 0u; };
        // Bytes ED A0 BD form one such surrogate and give one replacement. If the text ends after
        // ED A0, at() yields 0 for the third byte, the test fails, and the two bytes are replaced
        // separately.
        const bool surrogate = at(0) == 0xED && at(1) >= 0xA0 && at(1) <= 0xBF && (at(2) & 0xC0) == 0x80;
        p = bad + (surrogate ? 3 : 1);
    }
    return out;
}

PangoContext* measuringContext() {
    return env().measuring;
}

PangoContext* drawingContext(cairo_t* cr) {
    Env& e = env();
    if (!e.drawing) {
        e.drawing = e.newContext();
        e.drawnSurfaceOptions = cairo_font_options_create();
    }
    // The context follows the transform (without its translation) and the target's font options. Updating it
    // marks every layout made with it as changed, even when nothing did, and a kept layout would then be laid out
    // again at each draw: it is updated only when one of the two differs from the last draw's.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_font_options_t* surfaceOptions = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), surfaceOptions);
    const bool same = e.drawnOnce && m.xx == e.drawnMatrix.xx && m.yx == e.drawnMatrix.yx && m.xy == e.drawnMatrix.xy &&
                      m.yy == e.drawnMatrix.yy && cairo_font_options_equal(surfaceOptions, e.drawnSurfaceOptions);
    if (!same) {
        pango_cairo_update_context(cr, e.drawing);
        // update_context takes the surface's font options under ours; ours must win for identical layouts.
        pango_cairo_context_set_font_options(e.drawing, e.options);
        e.drawnOnce = true;
        e.drawnMatrix = m;
        cairo_font_options_destroy(e.drawnSurfaceOptions);
        e.drawnSurfaceOptions = surfaceOptions;
    } else {
        cairo_font_options_destroy(surfaceOptions);
    }
    return e.drawing;
}

FontMetrics metrics(PangoContext* context, const UIFont& font) {
    // Pango's ascent and descent for the context's first font are that font's own extents (in a scaled drawing
    // context, divided by the scale and rounded down, in pango units): read them from the font. Asking pango for
    // its metrics would also shape a sample text to average character widths, which cost a fresh process about a
    // millisecond per font and scale. tests/graphics holds the two equal over sizes, styles and scales.
    double ascent = 0, descent = 0;
    if (PangoFont* loaded = pango_context_load_font(context, env().description(font))) {
        hb_font_extents_t extents{};
        hb_font_get_extents_for_direction(pango_font_get_hb_font(loaded), HB_DIRECTION_LTR, &extents);
        double up = extents.ascender, down = -extents.descender;
        double xScale = 1, yScale = 1;
        if (const PangoMatrix* m = pango_context_get_matrix(context)) pango_matrix_get_font_scale_factors(m, &xScale, &yScale);
        if (yScale > 0 && yScale != 1) {
            up = std::floor(up / yScale);
            down = std::floor(down / yScale);
        }
        ascent = up / double(PANGO_SCALE);
        descent = down / double(PANGO_SCALE);
        g_object_unref(loaded);
    }
    FontMetrics out;
    out.lineHeight = font.pointSize() * 1.2;
    out.ascender = (out.lineHeight - (ascent + descent)) / 2 + ascent;
    out.descender = out.ascender - out.lineHeight;
    return out;
}

FontMetrics drawingMetrics(PangoContext* context, cairo_t* cr, const UIFont& font) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    using Key = std::tuple<double, bool, bool, double, double, double, double>;
    static std::map<Key, FontMetrics> known;
    const Key key{font.pointSize(), font.isBold(), font.isItalic(), m.xx, m.yx, m.xy, m.yy};
    if (auto it = known.find(key); it != known.end()) return it->second;
    const FontMetrics out = metrics(context, font);
    if (known.size() > 256) known.clear();
    known.emplace(key, out);
    return out;
}

// C0 controls but the tab (which has its stops), and DEL.
bool isLineControl(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for controls
    // without this cast. Since they are not controls, filtering byte by byte cannot split a
    // character.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F;
}

PangoLayout* makeLayout(PangoContext* context, const UIFont& font, const std::string& text, const LayoutRequest& r) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, env().description(font));
    PangoAttrList* attrs = pango_attr_list_new();
    // Without kerning and ligatures a text is exactly as wide as its characters side by side, which the
    // character-by-character wrapping of rich text relies on.
    pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0, calt 0"));
    // Pango would otherwise add a hyphen where it breaks inside a word, changing both the text
    // shown and its width.
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    if (r.singleLine && std::any_of(text.begin(), text.end(), isLineControl)) {
        // One line has no place for line breaks or other control characters: the font would draw each as a
        // missing-glyph box (a post's "\r" before its line break, say). They take no room and draw nothing.
        std::string visible;
        visible.reserve(text.size());
        for (char c : text)
            if (!isLineControl(c)) visible += c;
        // The layout keeps its own copy of the bytes, so `visible` may go out of scope.
        pango_layout_set_text(layout, visible.data(), static_cast<int>(visible.size()));
    } else {
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    }
    const bool truncating = r.mode == NSLineBreakByTruncatingHead || r.mode == NSLineBreakByTruncatingMiddle ||
                            r.mode == NSLineBreakByTruncatingTail;
    const PangoEllipsizeMode ellipsize = r.mode == NSLineBreakByTruncatingHead     ? PANGO_ELLIPSIZE_START
                                         : r.mode == NSLineBreakByTruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                   : PANGO_ELLIPSIZE_END;
    if (r.singleLine) {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        // The width is set only when shortening, as pango would wrap at it otherwise. For the
        // other modes the layout keeps its full width and linesOf() caps what is reported.
        if (r.width > 0 && truncating) {
            pango_layout_set_width(layout, static_cast<int>(r.width * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, ellipsize);
        }
        return layout;
    }
    if (r.width > 0) {
        pango_layout_set_width(layout, static_cast<int>(r.width * PANGO_SCALE));
        // PANGO_WRAP_WORD_CHAR breaks between words and falls back to breaking inside a word that
        // does not fit on a line by itself.
        pango_layout_set_wrap(layout, r.mode == NSLineBreakByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    if (truncating && r.maxLines > 0) {
        pango_layout_set_ellipsize(layout, ellipsize);
        // A negative height is a number of lines, counted for each paragraph. With maxLines 2, two
        // long paragraphs can still produce four lines, which is why linesOf() cuts the count
        // again.
        pango_layout_set_height(layout, -r.maxLines);
    }
    return layout;
}

namespace {

// Text is drawn far more often than it changes (every band of a long post, every frame a label is redrawn), and
// making and shaping a layout costs several times drawing it: layouts are kept by text, font and request.
struct DrawingKey {
    std::string text;
    double pointSize = 0;
    int traits = 0;
    double width = 0;
    int mode = 0;
    int maxLines = 0;
    bool singleLine = false;
    bool operator==(const DrawingKey&) const = default;
};
struct DrawingKeyHash {
    size_t operator()(const DrawingKey& k) const {
        size_t h = std::hash<std::string>()(k.text);
        const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<double>()(k.pointSize));
        mix(std::hash<double>()(k.width));
        mix(size_t(k.traits) | size_t(k.mode) << 4 | size_t(k.singleLine) << 8);
        mix(std::hash<int>()(k.maxLines));
        return h;
    }
};
struct LayoutUnref {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
// Bounded: a long session draws ever new texts. Starting over costs one shaping per text drawn again.
constexpr size_t kMaxDrawingLayouts = 2048;
std::unordered_map<DrawingKey, std::unique_ptr<PangoLayout, LayoutUnref>, DrawingKeyHash>& drawingLayouts() {
    static auto* kept = new std::unordered_map<DrawingKey, std::unique_ptr<PangoLayout, LayoutUnref>, DrawingKeyHash>;
    return *kept;
}

} // namespace

PangoLayout* drawingLayout(PangoContext* context, const UIFont& font, const std::string& text, const LayoutRequest& r) {
    const int traits = (font.isBold() ? 1 : 0) | (font.isItalic() ? 2 : 0);
    DrawingKey key{text, font.pointSize(), traits, r.width, int(r.mode), r.maxLines, r.singleLine};
    auto& kept = drawingLayouts();
    if (auto it = kept.find(key); it != kept.end() && pango_layout_get_context(it->second.get()) == context)
        return it->second.get();
    if (kept.size() >= kMaxDrawingLayouts) kept.clear();
    PangoLayout* layout = makeLayout(context, font, text, r);
    kept.insert_or_assign(std::move(key), std::unique_ptr<PangoLayout, LayoutUnref>(layout));
    return layout;
}

size_t drawingLayoutsKept() {
    std::lock_guard lock(mutex());
    return drawingLayouts().size();
}

void forgetDrawingLayouts() {
    std::lock_guard lock(mutex());
    drawingLayouts().clear();
}

TextLayout linesOf(PangoLayout* layout, const std::string& text, const LayoutRequest& r, CGFloat lineHeight) {
    TextLayout out;
    const int count = pango_layout_get_line_count(layout);
    const int keep = r.singleLine ? std::min(count, 1) : r.maxLines > 0 ? std::min(count, r.maxLines) : count;
    for (int i = 0; i < keep; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
        PangoRectangle logical;
        // The logical rectangle measures advances, spaces included, rather than the inked area, so
        // widths agree with those of advance() and lineWidth().
        pango_layout_line_get_extents(line, nullptr, &logical);
        TextLayout::Line l;
        // Indices are byte offsets. Clamping keeps substr() from throwing if a line starts beyond
        // the text passed in.
        const size_t start = std::min<size_t>(line->start_index, text.size());
        const size_t length = std::min<size_t>(line->length, text.size() - start);
        l.text = text.substr(start, length);
        l.width = logical.width / double(PANGO_SCALE);
        // Only the reported width is capped: a line of 130 in a width of 100 reports 100 and
        // truncated, but keeps its whole text. The small tolerance keeps rounding from counting as
        // overflow.
        if (r.singleLine && r.width > 0 && l.width > r.width + 1e-6) {
            l.width = r.width; // clipped
            out.truncated = true;
        }
        out.size.width = std::max(out.size.width, l.width);
        out.lines.push_back(std::move(l));
    }
    out.size.height = lineHeight * static_cast<CGFloat>(out.lines.size());
    // Dropped lines and an ellipsis placed by pango both count as truncation, besides the clipping
    // noted in the loop.
    out.truncated = out.truncated || keep < count || pango_layout_is_ellipsized(layout);
    return out;
}

} // namespace pangotext

// The current measurer.

namespace {
std::mutex& currentMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<TextMeasurer>& currentSlot() {
    static std::shared_ptr<TextMeasurer> slot;
    return slot;
}
std::atomic<uint64_t> gMeasurerGeneration{1};
} // namespace

TextMeasurer& TextMeasurer::current() {
    // Each thread keeps the measurer it last saw with the generation it saw it at; only a change takes the lock.
    thread_local uint64_t seen = 0;
    thread_local TextMeasurer* known = nullptr;
    const uint64_t now = gMeasurerGeneration.load(std::memory_order_acquire);
    if (now == seen && known) return *known;
    std::lock_guard lock(currentMutex());
    auto& slot = currentSlot();
    if (!slot) slot = PangoTextMeasurer::shared();
    known = slot.get();
    seen = gMeasurerGeneration.load(std::memory_order_relaxed);
    return *known;
}

void TextMeasurer::setCurrent(std::shared_ptr<TextMeasurer> measurer) {
    std::lock_guard lock(currentMutex());
    currentSlot() = std::move(measurer);
    gMeasurerGeneration.fetch_add(1, std::memory_order_release);
}

uint64_t TextMeasurer::generation() {
    return gMeasurerGeneration.load(std::memory_order_acquire);
}

ThreadAdvances::~ThreadAdvances() = default;

ThreadAdvances& ThreadAdvances::of(const UIFont& font) {
    // A page of posts uses two or three fonts; a thread keeps a few tables and starts over past that.
    constexpr size_t kKept = 8;
    thread_local std::vector<std::unique_ptr<ThreadAdvances>> tables;
    thread_local ThreadAdvances* last = nullptr;
    const uint64_t generation = TextMeasurer::generation();
    const auto fits = [&](const ThreadAdvances& t) {
        return t.generation_ == generation && *t.font_ == font;
    };
    if (last && fits(*last)) return *last;
    for (auto& t : tables)
        if (fits(*t)) return *(last = t.get());
    if (tables.size() >= kKept) tables.clear();
    auto table = std::make_unique<ThreadAdvances>();
    table->font_ = std::make_shared<UIFont>(font);
    table->generation_ = generation;
    table->lineHeight_ = TextMeasurer::current().metrics(font).lineHeight;
    static const auto* unknown = [] {
        auto* page = new CGFloat[256];
        std::fill(page, page + 256, std::numeric_limits<CGFloat>::quiet_NaN());
        return page;
    }();
    table->pages_.assign(0x110000 >> 8, unknown);
    table->ownPages_.resize(0x110000 >> 8);
    tables.push_back(std::move(table));
    return *(last = tables.back().get());
}

CGFloat ThreadAdvances::measure(char32_t codePoint) {
    const CGFloat w = TextMeasurer::current().advance(*font_, codePoint);
    if (codePoint < 0x110000) {
        auto& page = ownPages_[codePoint >> 8];
        if (!page) {
            page = std::make_unique<CGFloat[]>(256);
            std::fill(page.get(), page.get() + 256, std::numeric_limits<CGFloat>::quiet_NaN());
            pages_[codePoint >> 8] = page.get();
        }
        page[codePoint & 0xFF] = w;
    }
    return w;
}

ScopedTextMeasurer::ScopedTextMeasurer(std::shared_ptr<TextMeasurer> measurer) {
    {
        // This inner scope releases the lock before setCurrent() takes the same mutex; holding it
        // across that call would deadlock.
        std::lock_guard lock(currentMutex());
        previous_ = currentSlot();
    }
    TextMeasurer::setCurrent(std::move(measurer));
}

ScopedTextMeasurer::~ScopedTextMeasurer() {
    // May put back an empty slot if nothing had been set before. Nested scopes must end in reverse
    // order for the right measurer to return.
    TextMeasurer::setCurrent(std::move(previous_));
}

// The pango measurer.

namespace {
struct AdvanceKey {
    double size;
    int traits;
    char32_t codePoint;
    bool operator==(const AdvanceKey&) const = default;
};
struct AdvanceKeyHash {
    size_t operator()(const AdvanceKey& k) const {
        // The traits, 0 to 3, go into high bits, away from the code point. Collisions only cost
        // time, since equality compares all three fields.
        return std::hash<double>()(k.size) ^ (std::hash<uint32_t>()(k.codePoint) * 31) ^ (size_t(k.traits) << 60);
    }
};
int traitsOf(const UIFont& f) {
    return (f.isBold() ? 1 : 0) | (f.isItalic() ? 2 : 0);
}

std::string utf8Of(char32_t cp) {
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    char buf[8];
    const int n = g_unichar_to_utf8(static_cast<gunichar>(cp), buf);
    return std::string(buf, static_cast<size_t>(n));
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using WidthCache = std::unordered_map<std::string, CGFloat, TextHash, std::equal_to<>>;
// Line widths kept per font: labels and runs are measured again every time they are laid out or drawn. Bounded,
// so a long session with ever new texts does not grow without end.
constexpr size_t kMaxWidthsPerFont = 8192;
} // namespace

// The advances of one font known so far, in pages of 256 code points made as they are first needed: a run's
// characters are looked up by index, not hashed one by one. NaN: not measured yet.
struct AdvancePages {
    std::vector<std::unique_ptr<std::array<CGFloat, 256>>> pages = std::vector<std::unique_ptr<std::array<CGFloat, 256>>>(0x110000 / 256);
    CGFloat* slot(char32_t cp) {
        if (cp >= 0x110000) return nullptr;
        auto& page = pages[cp >> 8];
        if (!page) {
            page = std::make_unique<std::array<CGFloat, 256>>();
            page->fill(std::numeric_limits<CGFloat>::quiet_NaN());
        }
        return &(*page)[cp & 0xFF];
    }
};

struct PangoTextMeasurer::Impl {
    std::unordered_map<AdvanceKey, CGFloat, AdvanceKeyHash> advances;
    std::map<std::pair<double, int>, AdvancePages> pages;
    std::map<std::pair<double, int>, FontMetrics> metrics;
    std::map<std::pair<double, int>, WidthCache> widths;
};

PangoTextMeasurer::PangoTextMeasurer() : impl_(std::make_unique<Impl>()) {}
PangoTextMeasurer::~PangoTextMeasurer() = default;

std::shared_ptr<PangoTextMeasurer> PangoTextMeasurer::shared() {
    static auto measurer = std::make_shared<PangoTextMeasurer>();
    return measurer;
}

FontMetrics PangoTextMeasurer::metrics(const UIFont& font) {
    std::lock_guard lock(pangotext::mutex());
    const auto key = std::make_pair(font.pointSize(), traitsOf(font));
    auto it = impl_->metrics.find(key);
    if (it != impl_->metrics.end()) return it->second;
    const FontMetrics m = pangotext::metrics(pangotext::measuringContext(), font);
    impl_->metrics.emplace(key, m);
    return m;
}

void TextMeasurer::advances(const UIFont& font, const char32_t* codePoints, size_t count, CGFloat* out) {
    for (size_t i = 0; i < count; ++i)
        out[i] = advance(font, codePoints[i]);
}

void PangoTextMeasurer::advances(const UIFont& font, const char32_t* codePoints, size_t count, CGFloat* out) {
    std::lock_guard lock(pangotext::mutex());
    AdvancePages& pages = impl_->pages[std::make_pair(font.pointSize(), traitsOf(font))];
    for (size_t i = 0; i < count; ++i) {
        CGFloat* known = pages.slot(codePoints[i]);
        if (known && !std::isnan(*known)) {
            out[i] = *known;
            continue;
        }
        auto it = impl_->advances.find(AdvanceKey{font.pointSize(), traitsOf(font), codePoints[i]});
        out[i] = it != impl_->advances.end() ? it->second : measureAdvance(font, codePoints[i]);
        if (known) *known = out[i];
    }
}

CGFloat PangoTextMeasurer::advance(const UIFont& font, char32_t codePoint) {
    std::lock_guard lock(pangotext::mutex());
    const AdvanceKey key{font.pointSize(), traitsOf(font), codePoint};
    auto it = impl_->advances.find(key);
    if (it != impl_->advances.end()) return it->second;
    return measureAdvance(font, codePoint);
}

CGFloat PangoTextMeasurer::measureAdvance(const UIFont& font, char32_t codePoint) {
    const AdvanceKey key{font.pointSize(), traitsOf(font), codePoint};
    const std::string text = utf8Of(codePoint);
    pangotext::LayoutRequest r;
    r.singleLine = true;
    PangoLayout* layout = pangotext::makeLayout(pangotext::measuringContext(), font, text, r);
    int width = 0;
    pango_layout_get_size(layout, &width, nullptr);
    g_object_unref(layout);
    const CGFloat w = width / double(PANGO_SCALE);
    impl_->advances.emplace(key, w);
    return w;
}

CGFloat PangoTextMeasurer::lineWidth(const UIFont& font, std::string_view text) {
    if (text.empty()) return 0;
    std::lock_guard lock(pangotext::mutex());
    WidthCache& cache = impl_->widths[std::make_pair(font.pointSize(), traitsOf(font))];
    if (auto it = cache.find(text); it != cache.end()) return it->second;
    if (cache.size() >= kMaxWidthsPerFont) cache.clear();
    const std::string clean = pangotext::clean(text);
    pangotext::LayoutRequest r;
    r.singleLine = true;
    PangoLayout* layout = pangotext::makeLayout(pangotext::measuringContext(), font, clean, r);
    int width = 0;
    pango_layout_get_size(layout, &width, nullptr);
    g_object_unref(layout);
    const CGFloat w = width / double(PANGO_SCALE);
    cache.emplace(std::string(text), w);
    return w;
}

TextLayout PangoTextMeasurer::layout(const UIFont& font, std::string_view text, CGFloat width, NSLineBreakMode mode,
                                     int maxLines) {
    if (text.empty()) return {};
    // Must come before the lock below: metrics() takes the same mutex and would deadlock under it.
    const FontMetrics m = metrics(font);
    const std::string clean = pangotext::clean(text);
    std::lock_guard lock(pangotext::mutex());
    pangotext::LayoutRequest r;
    r.width = width;
    r.mode = mode;
    // A negative limit becomes 0, meaning no limit.
    r.maxLines = std::max(0, maxLines);
    PangoLayout* layout = pangotext::makeLayout(pangotext::measuringContext(), font, clean, r);
    TextLayout out = pangotext::linesOf(layout, clean, r, m.lineHeight);
    g_object_unref(layout);
    return out;
}

// The fixed measurer.

bool isWideCharacter(char32_t c) {
    // Both ends of a range are included: 0xFF60 is wide, 0xFF61 is not. FixedTextMeasurer uses the
    // answer for a character's width and also for where a line may break.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

namespace {
// Code points with their UTF-8 spans; an invalid byte is one U+FFFD.
struct Glyph {
    char32_t cp;
    size_t begin, end;
};
std::vector<Glyph> glyphsOf(std::string_view s) {
    std::vector<Glyph> out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the leading bits: 0xE4 shifted right by 4 is 14, so three
        // bytes. A continuation byte matches no pattern and gives 0, handled as invalid below.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = 0xFFFD;
        if (n == 0 || i + n > s.size()) {
            n = 1;
        } else {
            const gunichar u = g_utf8_get_char_validated(s.data() + i, static_cast<gssize>(n));
            if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2))
                n = 1;
            else
                cp = u;
        }
        // Spans follow each other without gaps, even over invalid bytes, so slicing the text by
        // them returns the original bytes.
        out.push_back({cp, i, i + n});
        i += n;
    }
    return out;
}
} // namespace

FontMetrics FixedTextMeasurer::metrics(const UIFont& font) {
    // Everything follows from the size: a 10 point font gets 8, -2 and 12.
    const CGFloat s = font.pointSize();
    return {0.8 * s, -0.2 * s, 1.2 * s};
}

CGFloat FixedTextMeasurer::advance(const UIFont& font, char32_t cp) {
    return font.pointSize() * (isWideCharacter(cp) ? wide_ : narrow_);
}

CGFloat FixedTextMeasurer::lineWidth(const UIFont& font, std::string_view text) {
    CGFloat w = 0;
    for (const Glyph& g : glyphsOf(text))
        w += advance(font, g.cp);
    return w;
}

// Works in two passes: first it breaks the whole text into glyph ranges, ignoring maxLines, then
// it builds the kept lines and shortens the last one if lines were dropped and the mode asks for
// it.
TextLayout FixedTextMeasurer::layout(const UIFont& font, std::string_view text, CGFloat width, NSLineBreakMode mode,
                                     int maxLines) {
    TextLayout out;
    if (text.empty()) return out;
    const std::vector<Glyph> glyphs = glyphsOf(text);
    const auto adv = [&](size_t i) { return advance(font, glyphs[i].cp); };
    // Greedy lines as [begin, end) glyph ranges; a break after a space or beside a wide character for word wrap.
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t start = 0;
    while (start < glyphs.size()) {
        // lastBreak equal to start means that no place to break has been found on this line yet.
        size_t i = start, lastBreak = start;
        CGFloat w = 0;
        bool newline = false;
        while (i < glyphs.size()) {
            if (glyphs[i].cp == '\n') {
                newline = true;
                break;
            }
            // The i > start test lets a line take one glyph even if it is wider than the width;
            // without it the outer loop would never advance.
            if (width > 0 && i > start && w + adv(i) > width + 1e-9) break;
            w += adv(i);
            ++i;
            if (glyphs[i - 1].cp == ' ' || isWideCharacter(glyphs[i - 1].cp) ||
                (i < glyphs.size() && isWideCharacter(glyphs[i].cp)))
                lastBreak = i;
        }
        size_t end = i;
        // With advances of 10 and a width of 40, "ab cd" stops before "d", and lastBreak is 3, so
        // the line is "ab " and the next starts at "c". A word with no break in it is cut where it
        // stopped fitting.
        if (!newline && i < glyphs.size() && mode != NSLineBreakByCharWrapping && lastBreak > start) end = lastBreak;
        ranges.emplace_back(start, end);
        // The newline itself belongs to no line. One at the very end of the text therefore adds no
        // empty line after it, while two in a row do leave an empty line between them.
        start = newline && end == i ? i + 1 : end;
        // A space that caused the break does not start the next line.
        if (!newline && mode != NSLineBreakByCharWrapping)
            while (start < glyphs.size() && glyphs[start].cp == ' ' && start > 0)
                ++start;
    }
    const bool truncating = mode == NSLineBreakByTruncatingHead || mode == NSLineBreakByTruncatingMiddle ||
                            mode == NSLineBreakByTruncatingTail;
    const size_t keep = maxLines > 0 ? std::min(ranges.size(), static_cast<size_t>(maxLines)) : ranges.size();
    out.truncated = keep < ranges.size();
    const std::string ellipsis = "\xE2\x80\xA6";
    const CGFloat ellipsisWidth = advance(font, 0x2026);
    for (size_t li = 0; li < keep; ++li) {
        auto [b, e] = ranges[li];
        TextLayout::Line line;
        if (out.truncated && truncating && li + 1 == keep) {
            // The rest of the text shortened into this line around "…".
            std::vector<size_t> rest;
            // Collects everything from this line's start to the end of the text, not just this
            // line, so a tail can show the text's real ending.
            for (size_t i = b; i < glyphs.size(); ++i)
                if (glyphs[i].cp != '\n') rest.push_back(i);
            // Without a width, or with one no wider than the ellipsis, no glyph of positive width
            // fits and the line is the ellipsis alone.
            const CGFloat room = width > 0 ? width - ellipsisWidth : 0;
            std::vector<size_t> head, tail;
            CGFloat used = 0;
            if (mode == NSLineBreakByTruncatingTail || mode == NSLineBreakByTruncatingMiddle) {
                // The middle mode gives the head half the room and the tail whatever is left. With
                // room 50 and advances of 10, the head takes two glyphs (20 of 25) and the tail
                // three.
                const CGFloat headRoom = mode == NSLineBreakByTruncatingTail ? room : room / 2;
                for (size_t i : rest) {
                    if (used + adv(i) > headRoom + 1e-9) break;
                    used += adv(i);
                    head.push_back(i);
                }
            }
            if (mode != NSLineBreakByTruncatingTail) {
                for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
                    if (used + adv(*it) > room + 1e-9) break;
                    used += adv(*it);
                    // The walk runs backwards from the end, so inserting at the front keeps
                    // reading order.
                    tail.insert(tail.begin(), *it);
                }
            }
            for (size_t i : head)
                line.text.append(text.substr(glyphs[i].begin, glyphs[i].end - glyphs[i].begin));
            line.text += ellipsis;
            for (size_t i : tail)
                line.text.append(text.substr(glyphs[i].begin, glyphs[i].end - glyphs[i].begin));
            line.width = used + ellipsisWidth;
        } else {
            for (size_t i = b; i < e; ++i)
                line.width += adv(i);
            // The check also protects glyphs[e - 1], which would underflow for an empty first
            // line. An empty line keeps empty text and width 0 but still counts towards the
            // height.
            if (e > b) line.text = std::string(text.substr(glyphs[b].begin, glyphs[e - 1].end - glyphs[b].begin));
        }
        out.size.width = std::max(out.size.width, line.width);
        out.lines.push_back(std::move(line));
    }
    out.size.height = metrics(font).lineHeight * static_cast<CGFloat>(out.lines.size());
    return out;
}

} // namespace tarvel
