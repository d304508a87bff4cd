/*
 * Shows an HTML page as a view: litehtml parses it and lays it out through a container that
 * measures and draws with the client's fonts and cairo. The result is painted in horizontal tiles,
 * with real text fields placed over them. Showing a page parses it, builds its controls and lays
 * it out; a new viewport width or a finished picture lays it out again. Pictures load through a
 * queue into a map keyed by resolved address, which the container reads while measuring and
 * drawing. Taps on boxes, links and buttons become toggles, navigations or form submissions, the
 * last two passed to the owner's callbacks.
 */
#include "Platform/UI/web/WebPage.h"

#include "Platform/Foundation/Encoding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/Net/HttpQueue.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/web/MasterStyle.h"

#include <litehtml.h>
// After litehtml.h, which it needs.
#include <el_text.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tarvel::web {

namespace {

// Tile height in page units; rebuildTiles cuts the page into bands of this height, and the last
// band may be shorter.
constexpr CGFloat kTileHeight = 512;
constexpr int kDefaultFontSize = 16;
// How far a finger may move between touch down and touch up and still count as a tap. The
// comparison is strict, so a move of (6, 8), exactly 10 long, is still a tap.
constexpr CGFloat kTapSlop = 10;

// Built on first use and then shared by all pages, so the master style sheet is parsed once. It is
// never deleted, so a document destroyed late in the process can still refer to it.
litehtml::context& sharedContext() {
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(masterStyleSheet());
        return c;
    }();
    return *context;
}

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 characters pass through
// unchanged.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A missing attribute and an empty one both come back as an empty string; callers that must tell
// them apart use hasAttr. A null element is accepted.
std::string attr(const litehtml::element::ptr& el, const char* name) {
    const char* v = el ? el->get_attr(name) : nullptr;
    return v ? std::string(v) : std::string();
}

// For attributes that count by their mere presence, such as disabled and checked, whatever their
// value.
bool hasAttr(const litehtml::element::ptr& el, const char* name) {
    return el && el->get_attr(name) != nullptr;
}

// Empty for a null element or one without a tag name. WebPage::text relies on this to recognise
// text runs.
std::string tagOf(const litehtml::element::ptr& el) {
    const char* t = el ? el->get_tagName() : nullptr;
    return t ? lowerAscii(t) : std::string();
}

// A missing or empty type means a text input. An unknown type is returned as it stands, so it is
// not text-like and gets no field.
std::string inputType(const litehtml::element::ptr& el) {
    std::string t = lowerAscii(attr(el, "type"));
    return t.empty() ? "text" : t;
}

bool isTextLike(const std::string& type) {
    return type == "text" || type == "password" || type == "email" || type == "search" || type == "tel" ||
           type == "url" || type == "number";
}

// A push button: what submits a form when tapped.
bool isSubmitter(const litehtml::element::ptr& el) {
    const std::string tag = tagOf(el);
    if (tag == "input") {
        const std::string t = inputType(el);
        return t == "submit" || t == "image";
    }
    // A button element submits when it has no type, while an input has to say submit or image.
    if (tag == "button") {
        const std::string t = lowerAscii(attr(el, "type"));
        return t.empty() || t == "submit";
    }
    return false;
}

CGRect rectOf(const litehtml::position& p) {
    return CGRectMake(p.x, p.y, p.width, p.height);
}

// The border box of an element in page coordinates.
litehtml::position borderBox(const litehtml::element::ptr& el) {
    // The placement is the content box, so paddings and then borders are added outwards. Content
    // of 100 by 20 at (10, 10) with padding 4 and border 1 on each side gives 110 by 30 at (5, 5).
    litehtml::position p = el->get_placement();
    p += el->get_paddings();
    p += el->get_borders();
    return p;
}

// Visits an element before its children, in document order. The visitor cannot end the walk, so
// callers that want the first match return early once they have one. A null element is an empty
// walk.
template <class F> void walk(const litehtml::element::ptr& el, const F& visit) {
    if (!el) return;
    visit(el);
    for (size_t i = 0; i < el->get_children_count(); ++i)
        walk(el->get_child(static_cast<int>(i)), visit);
}

// Text runs (and replaced elements) are the leaves whose boxes say where something is drawn; an inline element's
// own box says little, so a link's place is the union of its runs.
std::optional<litehtml::position> drawnBox(const litehtml::element::ptr& el) {
    std::optional<litehtml::position> box;
    walk(el, [&](const litehtml::element::ptr& e) {
        // Elements with children, hidden leaves and leaves without area are left out, so the
        // result stays empty when nothing of the element is drawn.
        if (e->get_children_count() != 0 || !e->is_visible()) return;
        const litehtml::position p = e->get_placement();
        if (p.width <= 0 || p.height <= 0) return;
        if (!box) {
            box = p;
            return;
        }
        // Grows the box to hold both. A link broken over two lines, with runs at x 10 to 50, y 0
        // to 16 and x 0 to 30, y 16 to 32, gives a box at (0, 0) of 50 by 32.
        const int left = std::min(box->left(), p.left()), top = std::min(box->top(), p.top());
        const int right = std::max(box->right(), p.right()), bottom = std::max(box->bottom(), p.bottom());
        *box = litehtml::position(left, top, right - left, bottom - top);
    });
    return box;
}

bool isGb(bool gb18030) {
    return gb18030;
}

// application/x-www-form-urlencoded, in the page's encoding.
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields, bool gb18030) {
    static const char* kHex = "0123456789ABCDEF";
    auto escape = [&](const std::string& utf8) {
        std::string bytes = utf8;
        // Conversion comes before escaping, because the percent codes stand for bytes of the
        // page's encoding. Text that cannot be converted is sent as UTF-8.
        if (isGb(gb18030))
            if (auto converted = text::encode(utf8, text::Encoding::GB18030)) bytes = *converted;
        std::string out;
        // The bytes must be unsigned: a negative char would give a negative index into the hex
        // digits. For example "a b&c" becomes "a+b%26c", as the ampersand is byte 0x26.
        for (unsigned char c : bytes) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
                c == '.' || c == '_') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        return out;
    };
    std::string out;
    for (const auto& [name, value] : fields) {
        // Both halves are escaped on their own, so the only bare "=" and "&" in the result are the
        // separators added here.
        if (!out.empty()) out += '&';
        out += escape(name) + "=" + escape(value);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------- the container

// What litehtml asks of the platform: fonts and text through the client's one font family (pango), boxes,
// borders and pictures through cairo, the viewport, and the page's pictures from the owner.
class PageContainer final : public litehtml::document_container {
public:
    // The page owns this container, so the plain reference stays valid for as long as the
    // container lives.
    explicit PageContainer(WebPage& page) : page_(page) {}
    ~PageContainer() = default;

    // Kept up to date by WebPage::setViewport. litehtml reads it through get_client_rect and
    // get_media_features, so it must be set before a layout that depends on it.
    CGSize viewport{320, 480};

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        (void)faceName;
        // A size of zero or less falls back to the default size. The requested face name has no
        // effect, and a bold weight wins over italic: weight 700 with italic gives the bold font.
        const CGFloat points = size > 0 ? size : kDefaultFontSize;
        UIFontPtr font = weight >= 600                         ? UIFont::boldSystemFontOfSize(points)
                         : italic == litehtml::fontStyleItalic ? UIFont::italicSystemFontOfSize(points)
                                                               : UIFont::systemFontOfSize(points);
        Font f{font, decoration};
        if (fm) {
            // The font's descender is negative below the baseline, while litehtml wants a positive
            // distance, hence the sign change. Height is the sum of the rounded parts, so the
            // three integers agree.
            fm->ascent = static_cast<int>(std::lround(font->ascender()));
            fm->descent = static_cast<int>(std::lround(-font->descender()));
            fm->height = fm->ascent + fm->descent;
            fm->x_height = static_cast<int>(std::lround(points * 0.5));
            // With a decoration, spaces must be drawn too, or an underline would break between
            // words.
            fm->draw_spaces = decoration != 0;
        }
        fonts_.push_back(f);
        // The handle is the index plus one, which leaves zero free to mean no font.
        return fonts_.size();
    }

    void delete_font(litehtml::uint_ptr hFont) override {
        // Empties the slot but keeps it in the list, since removing it would shift the handles of
        // the fonts behind it.
        if (hFont >= 1 && hFont <= fonts_.size()) fonts_[hFont - 1].font.reset();
    }

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
        const Font* f = font(hFont);
        if (!f || !text) return 0;
        // litehtml lays out in whole pixels, so the exact width is rounded. An unknown or deleted
        // font measures as zero.
        return static_cast<int>(std::lround(exactWidthOfText(text, f->font)));
    }

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override {
        CGContext* ctx = context(hdc);
        const Font* f = font(hFont);
        if (!ctx || !f || !text) return;
        ctx->saveGState();
        setFill(*ctx, color);
        drawAtPoint(text, CGPointMake(pos.x, pos.y), f->font);
        if (f->decoration != 0) {
            // pos is the top left corner of the text, so the baseline lies one ascent below it.
            // The lines are placed from there: the underline just below, the strike-through 0.3 of
            // the font size above. Thickness is a fourteenth of the size but at least 1, so size
            // 16 gives 1 and size 28 gives 2.
            const CGFloat baseline = pos.y + std::lround(f->font->ascender());
            const CGFloat width = exactWidthOfText(text, f->font);
            const CGFloat thickness = std::max<CGFloat>(1, std::round(f->font->pointSize() / 14));
            if (f->decoration & litehtml::font_decoration_underline)
                ctx->fillRect(CGRectMake(pos.x, baseline + 1, width, thickness));
            if (f->decoration & litehtml::font_decoration_linethrough)
                ctx->fillRect(CGRectMake(pos.x, baseline - f->font->pointSize() * 0.3, width, thickness));
            if (f->decoration & litehtml::font_decoration_overline)
                ctx->fillRect(CGRectMake(pos.x, pos.y, width, thickness));
        }
        ctx->restoreGState();
    }

    // At 96 pixels and 72 points to the inch, 12 points become 16 pixels.
    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const litehtml::tchar_t* get_default_font_name() const override { return UIFont::familyName(); }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        CGContext* ctx = context(hdc);
        if (!ctx) return;
        ctx->saveGState();
        setFill(*ctx, marker.color);
        // The circle marker is stroked and the others are filled, so both colours are set before
        // the choice is made.
        ctx->setStrokeColor(marker.color.red / 255.0, marker.color.green / 255.0, marker.color.blue / 255.0,
                            marker.color.alpha / 255.0);
        const CGRect r = rectOf(marker.pos);
        switch (marker.marker_type) {
        case litehtml::list_style_type_none:
            break;
        case litehtml::list_style_type_circle:
            ctx->strokeEllipseInRect(CGRectInset(r, 0.5, 0.5));
            break;
        case litehtml::list_style_type_square:
            ctx->fillRect(r);
            break;
        case litehtml::list_style_type_decimal:
        case litehtml::list_style_type_decimal_leading_zero: {
            const Font* f = font(marker.font);
            if (f) {
                const std::string label = std::to_string(marker.index) + ".";
                const CGFloat w = exactWidthOfText(label, f->font);
                // The number is aligned to the right edge of the marker box, so longer numbers
                // grow to the left, away from the item's text. With the edge at 30 and a label 12
                // wide, it starts at 18.
                drawAtPoint(label, CGPointMake(r.maxX() - w, r.maxY() - f->font->lineHeight() + 2), f->font);
            } else {
                // Without a usable font the number cannot be drawn, so a disc marks the item
                // instead.
                ctx->fillEllipseInRect(r);
            }
            break;
        }
        default:
            ctx->fillEllipseInRect(r);
            break;
        }
        ctx->restoreGState();
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override {
        (void)redraw_on_ready;
        // May be called repeatedly for one picture; requestPicture ignores an address it already
        // knows.
        if (src) page_.requestPicture(src, baseurl ? baseurl : "");
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override {
        // The size stays zero until the picture has arrived. The layout that follows its arrival
        // asks again and then gets the real size.
        sz.width = sz.height = 0;
        if (!src) return;
        if (auto image = page_.pictureFor(src, baseurl ? baseurl : "")) {
            sz.width = static_cast<int>(std::lround(image->size().width));
            sz.height = static_cast<int>(std::lround(image->size().height));
        }
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        CGContext* ctx = context(hdc);
        if (!ctx) return;
        cairo_t* cr = ctx->cairo();
        ctx->saveGState();
        // Limits everything below to the clip box. Each way out of this method must restore the
        // state saved just before, or this clip would stay on for later drawing.
        ctx->clipToRect(rectOf(bg.clip_box));
        if (bg.image.empty()) {
            if (bg.color.alpha > 0) {
                setFill(*ctx, bg.color);
                // The top left radius serves for all four corners. The rounded shape follows the
                // border box, while the clip still cuts it to the clip box.
                const int radius = bg.border_radius.top_left_x;
                if (radius > 0) {
                    ctx->beginPath();
                    ctx->addRoundedRect(rectOf(bg.border_box), radius);
                    ctx->fillPath();
                } else {
                    ctx->fillRect(rectOf(bg.clip_box));
                }
            }
            ctx->restoreGState();
            return;
        }
        auto image = page_.pictureFor(bg.image, bg.baseurl);
        // A picture still loading or one that failed draws nothing. The size check also keeps the
        // divisions by the scale below away from zero.
        if (!image || bg.image_size.width <= 0 || bg.image_size.height <= 0) {
            ctx->restoreGState();
            return;
        }
        // Scale from the picture's own pixels to its size on the page. It uses pixels and not the
        // picture's size in points, because the pattern is made from the pixel surface.
        const double sx = bg.image_size.width / double(image->pixelWidth());
        const double sy = bg.image_size.height / double(image->pixelHeight());
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image->CGImage());
        cairo_matrix_t m;
        // A cairo pattern matrix leads from the page to the picture, so it is the inverse of the
        // placement: subtract the position, then divide by the scale. With a picture 100 pixels
        // wide shown 50 wide, the point 25 to the right of its position maps to 25 / 0.5 = pixel
        // 50, the middle.
        cairo_matrix_init_scale(&m, 1 / sx, 1 / sy);
        cairo_matrix_translate(&m, -bg.position_x, -bg.position_y);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        CGRect area = rectOf(bg.clip_box);
        // The area limits where the pattern shows and the extend mode decides whether it repeats.
        // One copy needs only the area; repeating along one axis needs both, a band one picture
        // thick and a repeating pattern.
        switch (bg.repeat) {
        case litehtml::background_repeat_no_repeat:
            area = CGRectIntersection(
                area, CGRectMake(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height));
            break;
        case litehtml::background_repeat_repeat_x:
            area = CGRectIntersection(area, CGRectMake(area.minX(), bg.position_y, area.width(), bg.image_size.height));
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            break;
        case litehtml::background_repeat_repeat_y:
            area = CGRectIntersection(area, CGRectMake(bg.position_x, area.minY(), bg.image_size.width, area.height()));
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            break;
        default:
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            break;
        }
        if (!area.isEmpty()) {
            cairo_set_source(cr, pattern);
            cairo_rectangle(cr, area.minX(), area.minY(), area.width(), area.height());
            // Clipping and then painting lets the context's alpha apply to the picture, which a
            // plain cairo fill of the pattern would leave out. The clip goes away with the restore
            // at the end.
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, ctx->alpha());
        }
        // Drops this method's own reference; cairo keeps one of its own while the pattern is the
        // current source.
        cairo_pattern_destroy(pattern);
        ctx->restoreGState();
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& pos,
                      bool root) override {
        (void)root;
        CGContext* ctx = context(hdc);
        if (!ctx) return;
        // A side with any style but none or hidden is a solid bar, so dashed and dotted borders
        // look solid.
        auto side = [&](const litehtml::border& b, const CGRect& r) {
            if (b.width <= 0 || b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden)
                return;
            ctx->saveGState();
            setFill(*ctx, b.color);
            ctx->fillRect(r);
            ctx->restoreGState();
        };
        const CGFloat x = pos.x, y = pos.y, w = pos.width, h = pos.height;
        // The bars run the full width and height and overlap at the corners, where the side drawn
        // later shows: left and right cover the ends of top and bottom.
        side(borders.top, CGRectMake(x, y, w, borders.top.width));
        side(borders.bottom, CGRectMake(x, y + h - borders.bottom.width, w, borders.bottom.width));
        side(borders.left, CGRectMake(x, y, borders.left.width, h));
        side(borders.right, CGRectMake(x + w - borders.right.width, y, borders.right.width, h));
    }

    void set_caption(const litehtml::tchar_t* caption) override { (void)caption; }
    void set_base_url(const litehtml::tchar_t* base_url) override {
        if (base_url) page_.setBaseFromPage(base_url);
    }
    // Outside style sheets are not fetched: a page shows with its own inline styles and the defaults.
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override {
        (void)doc, (void)el;
    }
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override {
        (void)url, (void)el;
    }
    void set_cursor(const litehtml::tchar_t* cursor) override { (void)cursor; }
    // Changes ASCII letters only. For capitalize, a letter counts as starting a word at the
    // beginning of the text or right after a space, tab or line break: "go home" becomes "Go
    // Home", while the d in "3d" stays small.
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        bool wordStart = true;
        for (char& c : text) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (tt == litehtml::text_transform_uppercase || (tt == litehtml::text_transform_capitalize && wordStart)) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            } else if (tt == litehtml::text_transform_lowercase) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
            wordStart = !letter && (c == ' ' || c == '\t' || c == '\n');
            if (letter) wordStart = false;
        }
    }
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
        (void)url, (void)baseurl;
        // An emptied text leaves litehtml no rules to parse for the imported sheet.
        text.clear();
    }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override {
        (void)bdr_radius;
        // This call carries no drawing context, so the one given to beginDrawing is used. Outside
        // a tile's drawing there is nothing to clip.
        if (!current_) return;
        current_->saveGState();
        // Counts the saved states, so that del_clip and endDrawing restore just as many as were
        // saved here.
        ++clipDepth_;
        const CGFloat big = 1e6;
        // An axis that is not limited gets a range from minus to plus one million, wide enough to
        // leave it open in practice.
        current_->clipToRect(CGRectMake(valid_x ? pos.x : -big, valid_y ? pos.y : -big, valid_x ? pos.width : 2 * big,
                                        valid_y ? pos.height : 2 * big));
    }
    void del_clip() override {
        // Ignores a call without a matching set_clip, which would otherwise restore a state saved
        // by someone else.
        if (!current_ || clipDepth_ == 0) return;
        --clipDepth_;
        current_->restoreGState();
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, static_cast<int>(viewport.width), static_cast<int>(viewport.height));
    }

    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override {
        // Returning null leaves the element to litehtml's own choice. Only the push button kinds
        // of input are made here.
        if (!tag_name || lowerAscii(tag_name) != "input") return nullptr;
        auto find = [&](const char* name) -> std::string {
            for (const auto& [k, v] : attributes)
                if (lowerAscii(k) == name) return v;
            return {};
        };
        std::string type = lowerAscii(find("type"));
        if (type != "submit" && type != "button" && type != "reset") return nullptr;
        // A push button shows its value as its label: give it a text child to lay out and draw.
        std::string label = find("value");
        if (label.empty()) label = type == "reset" ? "重置" : type == "submit" ? "提交" : " ";
        auto tag = std::make_shared<litehtml::html_tag>(doc);
        tag->appendChild(std::make_shared<litehtml::el_text>(label.c_str(), doc));
        return tag;
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        // The width and height follow the viewport, while the device size below stays at 320 by
        // 480, so media queries on the two can give different answers.
        media.width = static_cast<int>(viewport.width);
        media.height = static_cast<int>(viewport.height);
        media.device_width = 320;
        media.device_height = 480;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "zh-CN";
    }

    // Drawing goes into this context while a tile draws.
    void beginDrawing(CGContext* ctx) {
        current_ = ctx;
        clipDepth_ = 0;
    }
    void endDrawing() {
        // Takes back clips that litehtml left open, so that what drawTile paints afterwards is not
        // cut by them.
        while (current_ && clipDepth_ > 0) {
            --clipDepth_;
            current_->restoreGState();
        }
        current_ = nullptr;
    }

private:
    struct Font {
        UIFontPtr font;
        unsigned decoration = 0;
    };
    const Font* font(litehtml::uint_ptr h) const {
        // Handles start at 1. A deleted font keeps its slot but has no font object, so it is
        // reported as missing, like a handle out of range.
        if (h < 1 || h > fonts_.size() || !fonts_[h - 1].font) return nullptr;
        return &fonts_[h - 1];
    }
    // The handle is the context pointer that drawTile passed to the document's draw call, cast
    // back.
    CGContext* context(litehtml::uint_ptr hdc) const { return reinterpret_cast<CGContext*>(hdc); }
    static void setFill(CGContext& ctx, const litehtml::web_color& c) {
        ctx.setFillColor(c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
    }

    WebPage& page_;
    std::vector<Font> fonts_;
    CGContext* current_ = nullptr;
    int clipDepth_ = 0;
};

// ---------------------------------------------------------------------------------------------- tiles, fields

// One horizontal band of the page, drawn on its own so no single picture grows with the page.
class PageTile : public UIView {
public:
    explicit PageTile(WebPage* page) : page_(page) {
        // Tiles take no touches, so a tap on the page's content reaches the page view, which does
        // the hit testing.
        setUserInteractionEnabled(false);
        setOpaque(false);
        setBackgroundColor(nullptr);
    }
    std::string className() const override { return "UIWebTileView"; }
    void drawRect(const CGRect& rect) override {
        (void)rect;
        // The tile's frame is in page coordinates, since tiles are direct children of the page, so
        // it says which band to draw.
        if (page_) page_->drawTile(frame());
    }
    // Called by the page before it drops the tile. The tile is shared and may outlive the page,
    // and without this it would draw through a dangling pointer.
    void detach() { page_ = nullptr; }

private:
    WebPage* page_;
};

// The return key in a page's text field sends its form, as browsers do.
class FieldReturnHandler : public UITextFieldDelegate {
public:
    explicit FieldReturnHandler(WebPage* page) : page_(page) {}
    bool textFieldShouldReturn(UITextField* field) override {
        if (page_) page_->submitFromField(field);
        return true;
    }
    void detach() { page_ = nullptr; }

private:
    WebPage* page_;
};

// The live state of one input element, kept beside the document because typing and ticking do not
// change the element's attributes. The list is in document order, and inputs with neither a field
// nor a toggle are in it too.
struct WebPage::Control {
    litehtml::element::ptr element;
    std::shared_ptr<UITextField> field; // text and password inputs
    bool toggle = false;                // a checkbox or radio button
    bool checked = false;
};

// One picture address of the current page. The request is held while it runs; done is set on
// success, failure or stop, and the image stays null unless the data arrived and could be read.
struct WebPage::Picture {
    std::shared_ptr<UIImage> image;
    std::shared_ptr<net::HttpRequest> request;
    bool done = false;
};

// ---------------------------------------------------------------------------------------------- the page

WebPage::WebPage() : alive_(std::make_shared<bool>(true)) {
    container_ = std::make_unique<PageContainer>(*this);
    returnHandler_ = std::make_shared<FieldReturnHandler>(this);
    pictureQueue_ = net::HttpQueue::create(4);
    pictureQueue_->go();
    setBackgroundColor(UIColor::whiteColor());
}

WebPage::~WebPage() {
    *alive_ = false;
    // Requests and the delayed layout are stopped first, because their closures refer to this page
    // and its members.
    stopPictures();
    // The handler and the tiles are shared objects that others may still hold, so they are made to
    // forget the page.
    returnHandler_->detach();
    for (auto& tile : tiles_)
        tile->detach();
    // The controls hold elements of the document, so they go before it.
    controls_.clear();
    document_.reset(); // before the container it points at
}

void WebPage::show(const std::string& html, const URLParts& address, bool gb18030Forms) {
    // Cancelling comes before clearing the map, so no request of the old page is left running
    // without an entry.
    stopPictures();
    pictures_.clear();
    for (auto& c : controls_)
        if (c.field) c.field->removeFromSuperview();
    controls_.clear();
    // Set before parsing, because litehtml may call back for pictures and for the page's own base
    // address while it builds the document. The base starts as the page's address until the page
    // names another.
    address_ = address;
    base_ = address;
    gb18030Forms_ = gb18030Forms;
    document_.reset();
    document_ = litehtml::document::createFromUTF8(html.c_str(), container_.get(), &sharedContext());
    // Needs the parsed tree and must come before the layout, which gives the fields their places.
    buildControls();
    laidOutWidth_ = -1;
    layoutDocument();
}

void WebPage::setViewport(CGSize viewport) {
    const bool widthChanged = viewport.width != viewport_.width;
    viewport_ = viewport;
    container_->viewport = viewport;
    // Only the width decides how the content flows, so a change of height alone is stored without
    // a new layout.
    if (widthChanged) layoutDocument();
}

void WebPage::buildControls() {
    if (!document_) return;
    walk(document_->root(), [&](const litehtml::element::ptr& el) {
        if (tagOf(el) != "input") return;
        Control c{el, nullptr};
        const std::string type = inputType(el);
        if (type == "checkbox" || type == "radio") {
            // The attribute gives only the starting state; from here on the tick lives in the
            // control and toggle changes it.
            c.toggle = true;
            c.checked = hasAttr(el, "checked");
        }
        if (isTextLike(type)) {
            auto field = std::make_shared<UITextField>();
            field->setFont(UIFont::systemFontOfSize(14));
            field->setText(attr(el, "value"));
            field->setPlaceholder(attr(el, "placeholder"));
            field->setSecureTextEntry(type == "password");
            field->setEnabled(!hasAttr(el, "disabled"));
            field->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
            field->setAutocorrectionType(UITextAutocorrectionTypeNo);
            field->setDelegate(returnHandler_);
            if (type == "email") field->setKeyboardType(UIKeyboardTypeEmailAddress);
            if (type == "number" || type == "tel") field->setKeyboardType(UIKeyboardTypeNumbersAndPunctuation);
            if (type == "url") field->setKeyboardType(UIKeyboardTypeURL);
            const std::string name = attr(el, "name");
            // The field is identified by its form name or, when it has none, by its id.
            field->setIdentifier(name.empty() ? attr(el, "id") : name);
            c.field = field;
            // Fields are added on top, while tiles are inserted at the bottom, so the page's
            // drawing does not cover them.
            addSubview(field);
        }
        controls_.push_back(c);
    });
}

// Renders at the viewport's width and then updates all that depends on the result. The order
// matters: tiles need the new document size, fields need the new placements, and the owner hears
// of the size last, when both are in place.
void WebPage::layoutDocument() {
    if (!document_) {
        // Without a document the height is zero, which makes rebuildTiles remove all tiles.
        documentSize_ = CGSizeMake(viewport_.width, 0);
        rebuildTiles();
        if (callbacks_.sizeChanged) callbacks_.sizeChanged();
        return;
    }
    // At least 1, so a viewport that has no width yet still gives litehtml a usable number.
    const int width = std::max(1, static_cast<int>(viewport_.width));
    document_->render(width);
    laidOutWidth_ = width;
    // The page is never narrower than the viewport, but wide content may exceed it: a document 400
    // wide in a viewport of 320 gives 400.
    documentSize_ = CGSizeMake(std::max<CGFloat>(document_->width(), viewport_.width), document_->height());
    rebuildTiles();
    placeControls();
    if (callbacks_.sizeChanged) callbacks_.sizeChanged();
}

void WebPage::placeControls() {
    for (auto& c : controls_) {
        if (!c.field) continue;
        const litehtml::position p = c.element->get_placement();
        // A field is a separate view that does not follow the page's styles by itself, so it is
        // hidden when its element is hidden or has no area.
        c.field->setHidden(!c.element->is_visible() || p.width <= 0 || p.height <= 0);
        // Leaves 2 on the left and right for the drawn box to show around the field. An element
        // 100 wide at x 10 gets a field 96 wide at 12; a very narrow one ends at width 0, not
        // below.
        c.field->setFrame(CGRectMake(p.x + 2, p.y, std::max(0, p.width - 4), p.height));
    }
}

// Keeps the tiles that can be used again and adds or removes only at the end. A height of 1300
// needs 3 tiles, the last starting at 1024 and 276 high; a height of 1024 needs exactly 2.
void WebPage::rebuildTiles() {
    const CGFloat height = documentSize_.height;
    const size_t count = height > 0 ? static_cast<size_t>(std::ceil(height / kTileHeight)) : 0;
    while (tiles_.size() > count) {
        tiles_.back()->detach();
        tiles_.back()->removeFromSuperview();
        tiles_.pop_back();
    }
    while (tiles_.size() < count) {
        auto tile = std::make_shared<PageTile>(this);
        // The tile count is also the insertion index, which keeps tiles in order and below the
        // text fields.
        insertSubview(tile, tiles_.size());
        tiles_.push_back(tile);
    }
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const CGFloat top = i * kTileHeight;
        tiles_[i]->setFrame(CGRectMake(0, top, documentSize_.width, std::min(kTileHeight, height - top)));
        // Redrawn even when the frame is unchanged, because the content may have moved or a
        // picture may have arrived.
        tiles_[i]->setNeedsDisplay();
    }
}

void WebPage::drawTile(const CGRect& tileFrame) {
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx || !document_) return;
    container_->beginDrawing(ctx);
    // The clip is in the tile's own coordinates, while the page is shifted up by the tile's top.
    // For the tile at 512, page position 600 is drawn at 88.
    const litehtml::position clip(0, 0, static_cast<int>(std::ceil(tileFrame.width())),
                                  static_cast<int>(std::ceil(tileFrame.height())));
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(ctx), 0, -static_cast<int>(tileFrame.minY()), &clip);
    container_->endDrawing();
    // The check of checked boxes and radio buttons, which the page's styles know nothing of.
    for (const auto& c : controls_) {
        // Painted after the document, so the mark lies on top of the box that the styles draw.
        if (!c.toggle || !c.checked || !c.element->is_visible()) continue;
        CGRect box = CGRectOffset(rectOf(c.element->get_placement()), 0, -tileFrame.minY());
        // Leaves a margin of 3 on each side: a box of 13 gets a mark of 7, and one too small for
        // the margin gets none.
        box = CGRectInset(box, 3, 3);
        if (box.isEmpty()) continue;
        ctx->saveGState();
        ctx->setFillColor(0.15, 0.15, 0.15, 1);
        if (inputType(c.element) == "radio")
            ctx->fillEllipseInRect(box);
        else
            ctx->fillRect(box);
        ctx->restoreGState();
    }
}

// ---------------------------------------------------------------------------------------------- pictures

std::optional<URLParts> WebPage::resolveReference(const std::string& ref) const {
    auto parsed = parseLenient(ref);
    if (!parsed) return std::nullopt;
    if (!base_.isAbsolute()) return parsed->isAbsolute() ? parsed : std::nullopt;
    return resolve(base_, *parsed);
}

// The one place where picture addresses become map keys; requesting and looking up both go through
// it, or a loaded picture would not be found. An empty result means the picture cannot be fetched.
std::string WebPage::pictureKey(const std::string& src, const std::string& baseurl) const {
    std::optional<URLParts> u;
    // The base passed by litehtml is tried first. When it is empty, not absolute or cannot be
    // parsed, the page's base serves.
    if (!baseurl.empty()) {
        auto base = parseLenient(baseurl);
        auto ref = parseLenient(src);
        if (base && base->isAbsolute() && ref) u = resolve(*base, *ref);
    }
    if (!u) u = resolveReference(src);
    if (!u || (u->scheme != "http" && u->scheme != "https") || u->host.empty()) return {};
    // The fragment plays no part in fetching, so two references that differ only there share one
    // entry and one request.
    return u->withoutFragment();
}

void WebPage::requestPicture(const std::string& src, const std::string& baseurl) {
    const std::string key = pictureKey(src, baseurl);
    // An entry exists from the first request on and stays after a failure, so each address is
    // asked for once per shown page.
    if (key.empty() || pictures_.count(key)) return;
    Picture& p = pictures_[key];
    p.request = net::HttpRequest::create(key);
    p.request->setTimeout(30);
    std::weak_ptr<bool> alive = alive_;
    // Serves as both completions, so the outcome is read from the request itself. It holds the key
    // and not a reference into the map, since the entry may be gone when it runs.
    auto done = [this, alive, key](net::HttpRequest& r) {
        if (alive.expired()) return;
        auto it = pictures_.find(key);
        // The entry must still belong to this very request; a page shown in the meantime may have
        // the same address with a request of its own.
        if (it == pictures_.end() || it->second.request.get() != &r) return;
        it->second.done = true;
        it->second.request.reset();
        // Integer division accepts the whole range from 200 to 299. For anything else the image
        // stays null and the picture counts as done without one.
        if (r.isFinished() && r.responseStatusCode() / 100 == 2)
            it->second.image = UIImage::imageWithData(r.responseData());
        if (!it->second.image) tarvel::log::info("web: no picture from " + key);
        // Scheduled after a failure as well, because picturesSettled is reported from that layout.
        scheduleRelayout();
    };
    p.request->setCompletion(done, done);
    pictureQueue_->addOperation(p.request);
}

// Null for an address not asked for, still loading or failed; the container treats all of these as
// no picture.
std::shared_ptr<UIImage> WebPage::pictureFor(const std::string& src, const std::string& baseurl) const {
    auto it = pictures_.find(pictureKey(src, baseurl));
    return it == pictures_.end() ? nullptr : it->second.image;
}

bool WebPage::hasPendingPictures() const {
    return std::any_of(pictures_.begin(), pictures_.end(), [](const auto& kv) { return !kv.second.done; });
}

void WebPage::stopPictures() {
    for (auto& [key, p] : pictures_) {
        // Cancelled with its handlers cleared first, so that letting go of the request cannot
        // bring a late completion back here.
        if (p.request) p.request->clearDelegatesAndCancel();
        p.request.reset();
        // Counts stopped pictures as finished, so hasPendingPictures no longer waits for them.
        p.done = true;
    }
    // Must go along with cancelling the delayed call: if the flag stayed set, scheduleRelayout
    // would return early and no later picture would cause a layout.
    relayoutScheduled_ = false;
    RunLoop::main().cancelPerforms(this);
}

void WebPage::scheduleRelayout() {
    if (relayoutScheduled_) return;
    relayoutScheduled_ = true;
    std::weak_ptr<bool> alive = alive_;
    // Pictures arriving together cost one layout.
    RunLoop::main().performAfter(
        0,
        [this, alive] {
            if (alive.expired() || !relayoutScheduled_) return;
            relayoutScheduled_ = false;
            layoutDocument();
            // Asked after the layout, so pictures requested during it still count as pending. This
            // step is reached through a finished picture, so a page that asks for none gets no
            // such report from here.
            if (!hasPendingPictures() && callbacks_.picturesSettled) callbacks_.picturesSettled();
        },
        this);
}

void WebPage::setBaseFromPage(const std::string& href) {
    auto parsed = parseLenient(href);
    if (!parsed) return;
    if (address_.isAbsolute()) {
        // Resolved against the page's address and not the current base, so a second base in the
        // page replaces the first and does not build on it.
        base_ = resolve(address_, *parsed);
    } else if (parsed->isAbsolute()) {
        base_ = *parsed;
    }
}

// ---------------------------------------------------------------------------------------------- queries

std::optional<CGFloat> WebPage::anchorTop(const std::string& fragment) const {
    if (!document_ || fragment.empty()) return std::nullopt;
    const std::string name = text::percentUnescape(fragment);
    std::optional<CGFloat> top;
    walk(document_->root(), [&](const litehtml::element::ptr& el) {
        if (top) return;
        if (attr(el, "id") == name || (tagOf(el) == "a" && attr(el, "name") == name)) {
            // An anchor with content takes the top of what is drawn in it, as an inline element's
            // own box says little. An empty anchor, or one with nothing drawn, falls back to its
            // border box.
            const auto box = el->get_children_count() ? drawnBox(el) : std::optional(borderBox(el));
            top = box ? box->y : borderBox(el).y;
        }
    });
    return top;
}

std::string WebPage::text() const {
    if (!document_) return {};
    std::string out;
    // A std::function, since the lambda calls itself. It is not the plain walk because it must
    // skip hidden subtrees and act both before and after the children.
    std::function<void(const litehtml::element::ptr&)> visit = [&](const litehtml::element::ptr& el) {
        if (!el->is_visible() && el != document_->root()) return;
        const litehtml::style_display d = el->get_display();
        const bool block = d == litehtml::display_block || d == litehtml::display_list_item ||
                           d == litehtml::display_table_row || d == litehtml::display_table;
        // Blocks start and end on their own line. The check of the last character keeps nested
        // blocks from producing empty lines.
        if (block && !out.empty() && out.back() != '\n') out += '\n';
        if (el->get_children_count() == 0 && tagOf(el).empty()) {
            litehtml::tstring t;
            el->get_text(t);
            for (char c : t) {
                const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
                if (space) {
                    // Runs of white space shrink to one blank, also across neighbouring runs, and
                    // none is written at the start of a line. Two blocks holding "a " and " b"
                    // give "a ", a line break and "b"; the blank left after the a is removed
                    // below.
                    if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
                } else {
                    out += c;
                }
            }
        }
        for (size_t i = 0; i < el->get_children_count(); ++i)
            visit(el->get_child(static_cast<int>(i)));
        if (block && !out.empty() && out.back() != '\n') out += '\n';
    };
    visit(document_->root());
    // Blanks at the ends of lines carry nothing.
    std::string cleaned;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == ' ' && (i + 1 == out.size() || out[i + 1] == '\n')) continue;
        if (out[i] == ' ' && (cleaned.empty() || cleaned.back() == '\n')) continue;
        cleaned += out[i];
    }
    while (!cleaned.empty() && cleaned.back() == '\n')
        cleaned.pop_back();
    return cleaned;
}

std::optional<CGRect> WebPage::frameOfSelector(const std::string& selector) const {
    if (!document_) return std::nullopt;
    auto el = document_->root()->select_one(selector);
    if (!el) return std::nullopt;
    // Block elements have a border box with an area. For inline ones that have none, the union of
    // the drawn runs is used, and an element that shows nothing has no frame.
    const litehtml::position box = borderBox(el);
    if (box.width > 0 && box.height > 0) return rectOf(box);
    if (auto drawn = drawnBox(el)) return rectOf(*drawn);
    return std::nullopt;
}

std::optional<CGRect> WebPage::frameOfLinkWithText(const std::string& text) const {
    if (!document_) return std::nullopt;
    std::optional<CGRect> found;
    walk(document_->root(), [&](const litehtml::element::ptr& el) {
        if (found || tagOf(el) != "a" || !hasAttr(el, "href")) return;
        litehtml::tstring t;
        el->get_text(t);
        // Matches a part of the link's text, with case mattering; an empty text matches any link.
        // A match with nothing drawn is passed over and the search goes on.
        if (t.find(text) == litehtml::tstring::npos) return;
        if (auto box = drawnBox(el)) found = rectOf(*box);
    });
    return found;
}

// ---------------------------------------------------------------------------------------------- taps and forms

void WebPage::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    (void)event;
    if (auto t = touches.anyObject()) {
        touchStart_ = t->locationInView(this);
        touchTracking_ = true;
    }
}

void WebPage::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    (void)event;
    auto t = touches.anyObject();
    if (!t || !touchTracking_) return;
    // Cleared before anything else, so one touch down leads to at most one tap.
    touchTracking_ = false;
    const CGPoint p = t->locationInView(this);
    if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > kTapSlop) return;
    // A tap outside the page's fields ends their editing, as it would in a browser.
    for (auto& c : controls_)
        if (c.field && c.field->isFirstResponder()) c.field->resignFirstResponder();
    handleTap(p);
}

void WebPage::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    (void)touches, (void)event;
    touchTracking_ = false;
}

void WebPage::handleTap(CGPoint point) {
    if (!document_) return;
    // The deepest drawn element under the finger, the last one drawn winning among equals.
    litehtml::element::ptr hit;
    size_t hitDepth = 0;
    std::function<void(const litehtml::element::ptr&, size_t)> visit = [&](const litehtml::element::ptr& el,
                                                                           size_t depth) {
        if (!el->is_visible()) return;
        const litehtml::position box = borderBox(el);
        // Among elements of equal depth the later one wins, because of the greater-or-equal. The
        // parent's box is not required to contain the point before its children are tried, since
        // an inline parent's box may not enclose its runs.
        if (box.width > 0 && box.height > 0 && CGRectContainsPoint(rectOf(box), point) && depth >= hitDepth) {
            hit = el;
            hitDepth = depth;
        }
        for (size_t i = 0; i < el->get_children_count(); ++i)
            visit(el->get_child(static_cast<int>(i)), depth + 1);
    };
    visit(document_->root(), 0);
    // The hit is often a text run, so the search climbs to the nearest ancestor that does
    // something. The first that is a toggle, a link or a submit button ends it.
    for (auto el = hit; el; el = el->parent()) {
        const std::string tag = tagOf(el);
        if (tag == "input" && !hasAttr(el, "disabled")) {
            // Only toggles are matched here, so other inputs fall through to the checks below and
            // then to their ancestors.
            auto control = std::find_if(controls_.begin(), controls_.end(),
                                        [&](const Control& c) { return c.element == el && c.toggle; });
            if (control != controls_.end()) {
                toggle(*control);
                return;
            }
        }
        if (tag == "a" && hasAttr(el, "href")) {
            auto target = resolveReference(attr(el, "href"));
            if (!target) {
                tarvel::log::info("web: a link with an unusable address was tapped");
                return;
            }
            if (callbacks_.navigate)
                callbacks_.navigate(NSURLRequest(NSURL::URLWithString(target->toString())),
                                    UIWebViewNavigationTypeLinkClicked);
            return;
        }
        if (isSubmitter(el)) {
            for (auto form = el->parent(); form; form = form->parent())
                if (tagOf(form) == "form") {
                    submitForm(form, el);
                    return;
                }
            // A submit button outside any form does nothing, and the climb ends here, so a link
            // around it is not followed.
            return;
        }
    }
}

void WebPage::toggle(Control& control) {
    if (inputType(control.element) != "radio") {
        control.checked = !control.checked;
    } else {
        // One radio button of a name is on within its form.
        auto formOf = [](const litehtml::element::ptr& el) {
            // Null for a button outside any form. Two nulls compare equal, so such radio buttons
            // of one name make up a group of their own.
            auto f = el->parent();
            while (f && tagOf(f) != "form")
                f = f->parent();
            return f;
        };
        const std::string name = attr(control.element, "name");
        const auto form = formOf(control.element);
        for (auto& other : controls_)
            if (other.toggle && &other != &control && inputType(other.element) == "radio" &&
                attr(other.element, "name") == name && formOf(other.element) == form)
                other.checked = false;
        // Set, not flipped: tapping a radio button that is already on leaves it on.
        control.checked = true;
    }
    // The marks are painted by drawTile, so a redraw is enough; the layout does not change.
    for (auto& tile : tiles_)
        tile->setNeedsDisplay();
}

void WebPage::submitFromField(UITextField* field) {
    for (auto& c : controls_) {
        if (c.field.get() != field) continue;
        for (auto form = c.element->parent(); form; form = form->parent())
            if (tagOf(form) == "form") {
                // Sent on the next turn: showing the next page removes this field, which is still inside its
                // return-key handling now.
                std::weak_ptr<bool> alive = alive_;
                // The element and the document are held weakly, so waiting for the next turn does
                // not keep a replaced page alive.
                std::weak_ptr<litehtml::element> weakForm = form;
                std::weak_ptr<litehtml::document> doc = document_;
                RunLoop::main().performAfter(0, [this, alive, weakForm, doc] {
                    auto f = weakForm.lock();
                    // Gives up if the page view is gone or another document has been shown since,
                    // so a form of an old page is not sent with the new page's address and
                    // controls.
                    if (alive.expired() || !f || doc.lock() != document_) return;
                    // No button was tapped, so no button's name and value are sent.
                    submitForm(f, nullptr);
                });
                return;
            }
        return;
    }
}

// Collects the form's fields in document order and hands the owner a request. Elements without a
// name and disabled ones are left out. The submitter may be null.
void WebPage::submitForm(const litehtml::element::ptr& form, const litehtml::element::ptr& submitter) {
    std::vector<std::pair<std::string, std::string>> fields;
    walk(form, [&](const litehtml::element::ptr& el) {
        const std::string tag = tagOf(el);
        if (tag != "input" && tag != "button") return;
        const std::string name = attr(el, "name");
        if (name.empty() || hasAttr(el, "disabled")) return;
        if (isSubmitter(el) || tag == "button") {
            // Of several buttons only the tapped one is sent, which lets the server tell which was
            // used.
            if (el == submitter) fields.emplace_back(name, attr(el, "value"));
            return;
        }
        const std::string type = inputType(el);
        if (type == "checkbox" || type == "radio") {
            for (const auto& c : controls_)
                if (c.element == el && c.checked)
                    fields.emplace_back(name, hasAttr(el, "value") ? attr(el, "value") : "on");
            return;
        }
        if (type == "button" || type == "reset" || type == "file") return;
        std::string value = attr(el, "value");
        for (auto& c : controls_)
            if (c.element == el && c.field) value = c.field->text();
        fields.emplace_back(name, value);
    });

    const std::string method = lowerAscii(attr(form, "method")) == "post" ? "POST" : "GET";
    const std::string action = attr(form, "action");
    // A form without an action goes to the page's own address, not to the base, which may be
    // elsewhere. Any method other than post is sent as GET.
    std::optional<URLParts> target = action.empty() ? std::optional<URLParts>(address_) : resolveReference(action);
    if (!target || !target->isAbsolute()) {
        tarvel::log::info("web: a form with an unusable address was sent");
        return;
    }
    target->hasFragment = false;
    target->fragment.clear();
    NSURLRequest request;
    if (method == "GET") {
        target->hasQuery = true;
        // Replaces any query the action already had, even when there are no fields to send.
        target->query = formEncode(fields, gb18030Forms_);
        request = NSURLRequest(NSURL::URLWithString(target->toString()));
    } else {
        request = NSURLRequest(NSURL::URLWithString(target->toString()));
        request.setHTTPMethod("POST");
        // The fields go to the request unencoded, together with the choice of encoding. They are
        // moved, so the list must not be used after this.
        request.setFormFields(std::move(fields));
        request.setFormInGB18030(gb18030Forms_);
    }
    if (!request.URL()) return;
    if (callbacks_.navigate) callbacks_.navigate(request, UIWebViewNavigationTypeFormSubmitted);
}

} // namespace tarvel::web
