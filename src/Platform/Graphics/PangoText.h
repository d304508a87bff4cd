#pragma once

// Shared by the pango measurer and text drawing, so that what is drawn is laid out exactly as it was measured.
// Internal to the graphics library.

#include "Platform/Graphics/TextMeasurer.h"

#include <mutex>
#include <string>
#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace tarvel::pangotext {

// Pango is used by one thread at a time.
std::mutex& mutex();

// Well-formed UTF-8 without NULs: invalid sequences (lone surrogates included) and NULs become U+FFFD.
std::string clean(std::string_view text);

// The context text is measured with (no window, no hinting).
PangoContext* measuringContext();
// A context set up like the measuring one, updated for drawing into `cr`.
PangoContext* drawingContext(cairo_t* cr);

// The metrics the client lays text out with: one line is 1.2 times the point size, the font's own ascent and
// descent centred in it.
FontMetrics metrics(PangoContext* context, const UIFont& font);
// metrics() of the drawing context set up for `cr`, remembered per font and pixel scale (asking pango for them
// costs more than drawing a short line). Called with the pango lock held.
FontMetrics drawingMetrics(PangoContext* context, cairo_t* cr, const UIFont& font);

struct LayoutRequest {
    CGFloat width = 0; // <= 0: no wrapping
    NSLineBreakMode mode = NSLineBreakByWordWrapping;
    int maxLines = 0;        // 0: no limit
    bool singleLine = false; // line breaks are glyphs; with a width, the line is clipped or shortened, never wrapped
};

// A new layout (the caller unrefs it). The text must be clean.
PangoLayout* makeLayout(PangoContext* context, const UIFont& font, const std::string& text, const LayoutRequest& r);
// The drawing context's layout of the text under the request, kept from an earlier draw of the same text, font
// and request when there is one (the caller neither unrefs nor keeps it past the pango lock). Pango lays a kept
// layout out again by itself when the context has changed since (another scale or font options). Called with the
// pango lock held; the text must be clean.
PangoLayout* drawingLayout(PangoContext* context, const UIFont& font, const std::string& text, const LayoutRequest& r);
// How many drawing layouts are kept, and forgetting them all (tests).
size_t drawingLayoutsKept();
void forgetDrawingLayouts();
// The lines a layout shows under the request (at most maxLines), with their widths.
TextLayout linesOf(PangoLayout* layout, const std::string& text, const LayoutRequest& r, CGFloat lineHeight);

} // namespace tarvel::pangotext
