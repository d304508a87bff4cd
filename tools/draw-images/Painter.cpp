/*
 * Draws interface pictures with cairo and returns them as images. paint() opens an image context
 * of the picture's size in points, picks a drawing function by the picture's kind, and takes the
 * image before closing the context. The drawing functions share a few path and gradient helpers,
 * and named symbols go through glyphIn(), which maps a unit square onto the target box before
 * glyph() draws in it. Colour, line width and the current path all live in one cairo context, so
 * the order of calls matters: a shape left unpainted in the path would join the next one.
 */
#include "Painter.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace drawimages {

namespace {

void source(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Scales the colour channels and keeps the alpha: a channel of 0.5 with factor 0.7 becomes 0.35.
Rgba darker(const Rgba& c, double f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half a side would make the corner arcs cross. A 10 by 6 box asked for radius
    // 8 gets 3.
    r = std::min({r, w / 2, h / 2});
    // Without a new subpath the first arc would be joined by a line to the current point, which
    // matters when several boxes share one path.
    cairo_new_sub_path(cr);
    // Four corner arcs, clockwise on screen from the upper right. cairo adds the straight sides
    // itself, by joining each arc to the end of the one before.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Makes the gradient the current source, so a later colour call replaces it. Outside y0 to y1 the
// end colours simply continue.
void verticalGradient(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    // The context holds its own reference to the pattern, so ours can be dropped at once.
    cairo_pattern_destroy(g);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, starting straight up. Even ones lie on the outer radius
        // and odd ones on the inner, which gives five points.
        const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? inner : outer;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Leaves the path open and unpainted, so the caller chooses width, caps and colour. With s = 20 at
// the origin it runs from (3.6, 10.4) through (8.4, 15.2) to (16.4, 5.2).
void tickPath(cairo_t* cr, double x, double y, double s) {
    cairo_move_to(cr, x + 0.18 * s, y + 0.52 * s);
    cairo_line_to(cr, x + 0.42 * s, y + 0.76 * s);
    cairo_line_to(cr, x + 0.82 * s, y + 0.26 * s);
}

// A glyph in the unit square (0..1), drawn in the current source; line width is in unit terms.
void glyph(cairo_t* cr, const std::string& g, const Rgba& colour) {
    source(cr, colour);
    // Starting values for all symbols; a branch that needs another width sets its own. A name that
    // matches no branch paints nothing here, though a "-tick" ending still gets its badge.
    cairo_set_line_width(cr, 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    if (g == "home") {
        cairo_move_to(cr, 0.08, 0.5);
        cairo_line_to(cr, 0.5, 0.1);
        cairo_line_to(cr, 0.92, 0.5);
        cairo_stroke(cr);
        cairo_rectangle(cr, 0.22, 0.46, 0.56, 0.44);
        cairo_fill(cr);
        // CLEAR makes the door's pixels transparent instead of painting them. The operator must go
        // back to OVER, or whatever is drawn next in this state would erase as well.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cr, 0.42, 0.64, 0.16, 0.26);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else if (g == "grid") {
        // A step of 0.44 and a side of 0.36 put the squares at 0.1 to 0.46 and 0.54 to 0.9, with a
        // gap of 0.08.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                roundedRect(cr, 0.1 + i * 0.44, 0.1 + j * 0.44, 0.36, 0.36, 0.06);
        cairo_fill(cr);
    } else if (g == "bubble") {
        roundedRect(cr, 0.06, 0.12, 0.88, 0.6, 0.16);
        cairo_move_to(cr, 0.24, 0.66);
        cairo_line_to(cr, 0.2, 0.92);
        cairo_line_to(cr, 0.46, 0.7);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (g == "search") {
        cairo_set_line_width(cr, 0.11);
        cairo_arc(cr, 0.42, 0.42, 0.28, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 0.16);
        // The ring crosses the diagonal at about 0.62 (0.42 + 0.28 * 0.707), so the handle's round
        // cap overlaps it and no gap shows.
        cairo_move_to(cr, 0.63, 0.63);
        cairo_line_to(cr, 0.88, 0.88);
        cairo_stroke(cr);
    } else if (g == "dots") {
        for (int i = 0; i < 3; ++i) {
            // Keeps the three circles apart; otherwise cairo would draw a line from each to the
            // next and the fill would take it in.
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.18 + i * 0.32, 0.5, 0.11, 0, 2 * M_PI);
        }
        cairo_fill(cr);
    } else if (g == "back" || g == "forward") {
        // The sign mirrors one chevron about the middle: the tip lies at x = 0.34 for "back" and
        // at 0.66 for "forward".
        const double d = g == "back" ? 1 : -1;
        cairo_set_line_width(cr, 0.14);
        cairo_move_to(cr, 0.5 + 0.16 * d, 0.2);
        cairo_line_to(cr, 0.5 - 0.16 * d, 0.5);
        cairo_line_to(cr, 0.5 + 0.16 * d, 0.8);
        cairo_stroke(cr);
    } else if (g == "pencil") {
        cairo_move_to(cr, 0.2, 0.8);
        cairo_line_to(cr, 0.26, 0.6);
        cairo_line_to(cr, 0.66, 0.2);
        cairo_line_to(cr, 0.8, 0.34);
        cairo_line_to(cr, 0.4, 0.74);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (g == "refresh") {
        cairo_set_line_width(cr, 0.12);
        // Runs from -54 to 243 degrees and leaves a gap of 63 degrees near the top; the filled
        // triangle sits by the arc's starting end as its arrowhead.
        cairo_arc(cr, 0.5, 0.5, 0.3, -M_PI * 0.3, M_PI * 1.35);
        cairo_stroke(cr);
        cairo_move_to(cr, 0.86, 0.16);
        cairo_line_to(cr, 0.86, 0.46);
        cairo_line_to(cr, 0.58, 0.36);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (g == "send") {
        cairo_move_to(cr, 0.1, 0.46);
        cairo_line_to(cr, 0.9, 0.14);
        cairo_line_to(cr, 0.62, 0.88);
        cairo_line_to(cr, 0.48, 0.56);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (g == "cross") {
        cairo_set_line_width(cr, 0.14);
        cairo_move_to(cr, 0.3, 0.3);
        cairo_line_to(cr, 0.7, 0.7);
        cairo_move_to(cr, 0.7, 0.3);
        cairo_line_to(cr, 0.3, 0.7);
        cairo_stroke(cr);
    } else if (g == "minus") {
        cairo_set_line_width(cr, 0.16);
        cairo_move_to(cr, 0.26, 0.5);
        cairo_line_to(cr, 0.74, 0.5);
        cairo_stroke(cr);
    } else if (g == "link" || g == "unlink") {
        cairo_set_line_width(cr, 0.1);
        if (g == "link") {
            // The two rings overlap between 0.44 and 0.56 and so look linked.
            roundedRect(cr, 0.06, 0.34, 0.5, 0.32, 0.16);
            cairo_stroke(cr);
            roundedRect(cr, 0.44, 0.34, 0.5, 0.32, 0.16);
            cairo_stroke(cr);
        } else {
            // Two halves pulled apart, with the break marked between them.
            roundedRect(cr, 0.0, 0.34, 0.4, 0.32, 0.16);
            cairo_stroke(cr);
            roundedRect(cr, 0.6, 0.34, 0.4, 0.32, 0.16);
            cairo_stroke(cr);
            cairo_move_to(cr, 0.46, 0.22);
            cairo_line_to(cr, 0.54, 0.78);
            cairo_stroke(cr);
        }
    } else if (g == "tick") {
        cairo_set_line_width(cr, 0.14);
        tickPath(cr, 0, 0, 1);
        cairo_stroke(cr);
    } else if (g == "chart") {
        // y grows downwards, so a bar's height is set by its top. All three end at 0.86: 0.5 +
        // 0.36, 0.2 + 0.66 and 0.38 + 0.48.
        cairo_rectangle(cr, 0.16, 0.5, 0.16, 0.36);
        cairo_rectangle(cr, 0.42, 0.2, 0.16, 0.66);
        cairo_rectangle(cr, 0.68, 0.38, 0.16, 0.48);
        cairo_fill(cr);
    } else if (g == "keyboard-down" || g == "keyboard-up") {
        cairo_set_line_width(cr, 0.06);
        roundedRect(cr, 0.1, 0.14, 0.8, 0.46, 0.06);
        cairo_stroke(cr);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c)
                cairo_rectangle(cr, 0.18 + c * 0.13, 0.22 + r * 0.14, 0.08, 0.08);
        cairo_fill(cr);
        // Turns the chevron over: for "keyboard-down" the ends are at 0.72 and the tip at 0.84,
        // for "keyboard-up" the other way round.
        const double d = g == "keyboard-down" ? 1 : -1;
        cairo_set_line_width(cr, 0.08);
        cairo_move_to(cr, 0.38, 0.78 - 0.06 * d);
        cairo_line_to(cr, 0.5, 0.78 + 0.06 * d);
        cairo_line_to(cr, 0.62, 0.78 - 0.06 * d);
        cairo_stroke(cr);
    } else if (g == "star") {
        // The centre lies below 0.5 because a star reaches further up than down: its top is at
        // 0.08 and its lower tips at about 0.91, which leaves nearly equal margins.
        star(cr, 0.5, 0.54, 0.46, 0.2);
        cairo_fill(cr);
    } else if (g == "star-outline") {
        cairo_set_line_width(cr, 0.07);
        // Smaller than the filled star, since half of the line's width falls outside the path.
        star(cr, 0.5, 0.54, 0.42, 0.18);
        cairo_stroke(cr);
    } else if (g == "eye" || g == "eye-tick") {
        cairo_set_line_width(cr, 0.08);
        cairo_move_to(cr, 0.08, 0.5);
        cairo_curve_to(cr, 0.3, 0.16, 0.7, 0.16, 0.92, 0.5);
        cairo_curve_to(cr, 0.7, 0.84, 0.3, 0.84, 0.08, 0.5);
        cairo_stroke(cr);
        cairo_arc(cr, 0.5, 0.5, 0.14, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (g == "wave" || g == "wave-tick") {
        cairo_set_line_width(cr, 0.09);
        // Quarter circles of radius 0.18, 0.36 and 0.54 that open to the upper right, all centred
        // on the dot filled below.
        for (int i = 0; i < 3; ++i) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.28, 0.72, 0.18 + i * 0.18, -M_PI / 2, 0);
        }
        cairo_stroke(cr);
        cairo_arc(cr, 0.28, 0.72, 0.08, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (g == "triangle-down") {
        // Touches all four sides of the unit square, because glyphIn() stretches this symbol to
        // its box without a margin.
        cairo_move_to(cr, 0.0, 0.0);
        cairo_line_to(cr, 1.0, 0.0);
        cairo_line_to(cr, 0.5, 1.0);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (g == "person") {
        cairo_arc(cr, 0.5, 0.3, 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, 0.12, 0.95);
        cairo_curve_to(cr, 0.12, 0.55, 0.88, 0.55, 0.88, 0.95);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (g == "swap") {
        cairo_set_line_width(cr, 0.1);
        cairo_move_to(cr, 0.14, 0.34);
        cairo_line_to(cr, 0.82, 0.34);
        cairo_move_to(cr, 0.64, 0.16);
        cairo_line_to(cr, 0.84, 0.34);
        cairo_line_to(cr, 0.64, 0.52);
        cairo_move_to(cr, 0.86, 0.68);
        cairo_line_to(cr, 0.18, 0.68);
        cairo_move_to(cr, 0.36, 0.5);
        cairo_line_to(cr, 0.16, 0.68);
        cairo_line_to(cr, 0.36, 0.86);
        cairo_stroke(cr);
    } else if (g == "power") {
        cairo_set_line_width(cr, 0.11);
        // From -54 to 234 degrees, so the gap of 72 degrees is centred at the top, where the
        // upright bar passes through.
        cairo_arc(cr, 0.5, 0.54, 0.32, -M_PI * 0.3, M_PI * 1.3);
        cairo_stroke(cr);
        cairo_move_to(cr, 0.5, 0.1);
        cairo_line_to(cr, 0.5, 0.5);
        cairo_stroke(cr);
    } else if (g == "gear") {
        // Eight teeth, 45 degrees apart. Save and restore make each rotation start from the plain
        // unit square instead of adding to the last. The teeth reach in to 0.26, under the disc of
        // radius 0.3, so no seam shows.
        for (int i = 0; i < 8; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 0.5, 0.5);
            cairo_rotate(cr, i * M_PI / 4);
            cairo_rectangle(cr, -0.08, -0.46, 0.16, 0.2);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_arc(cr, 0.5, 0.5, 0.3, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_arc(cr, 0.5, 0.5, 0.12, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else if (g == "info") {
        cairo_arc(cr, 0.5, 0.5, 0.44, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_arc(cr, 0.5, 0.28, 0.07, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_rectangle(cr, 0.44, 0.42, 0.12, 0.34);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else if (g == "book") {
        cairo_move_to(cr, 0.5, 0.24);
        cairo_curve_to(cr, 0.36, 0.14, 0.2, 0.14, 0.08, 0.2);
        cairo_line_to(cr, 0.08, 0.84);
        cairo_curve_to(cr, 0.2, 0.78, 0.36, 0.78, 0.5, 0.88);
        cairo_curve_to(cr, 0.64, 0.78, 0.8, 0.78, 0.92, 0.84);
        cairo_line_to(cr, 0.92, 0.2);
        cairo_curve_to(cr, 0.8, 0.14, 0.64, 0.14, 0.5, 0.24);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The spine is white whatever colour was asked for.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_set_line_width(cr, 0.04);
        cairo_move_to(cr, 0.5, 0.26);
        cairo_line_to(cr, 0.5, 0.84);
        cairo_stroke(cr);
    }
    // The length test keeps the subtraction from wrapping round and asks for at least one
    // character before the ending, so plain "tick" gets no badge. This comes last because the
    // badge must cover the symbol and changes the source colour.
    if (g.size() > 5 && g.compare(g.size() - 5, 5, "-tick") == 0) {
        // A selected share button: a green badge with a tick in the lower right corner.
        cairo_new_path(cr);
        cairo_set_source_rgb(cr, 0.25, 0.7, 0.3);
        // The badge reaches 1.02, just past the unit square, so the caller's box needs a small
        // margin. The tick's own square, 0.66 to 0.98, shares its centre.
        cairo_arc(cr, 0.82, 0.82, 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 0.06);
        tickPath(cr, 0.66, 0.66, 0.32);
        cairo_stroke(cr);
    }
}

// The glyph scaled into a centred square of `side` points.
void glyphIn(cairo_t* cr, const std::string& g, const Rgba& colour, double x, double y, double w, double h,
             double side) {
    // Keeps the scale, operator and line settings of glyph() from leaking into the caller's
    // drawing. Line widths scale too: 0.09 in a 20 point square is 1.8 points. The box and side
    // must be above zero, since cairo goes into an error state on a zero scale.
    cairo_save(cr);
    if (g == "triangle-down") {
        // Fills its whole box, whatever its proportions.
        cairo_translate(cr, x, y);
        cairo_scale(cr, w, h);
    } else if (g == "person") {
        // As wide as the box, standing on its bottom edge.
        const double s = std::min(w, h);
        // Both this case and the one above ignore `side`. A 35 by 40 box gives a 35 point figure,
        // moved down by 5.
        cairo_translate(cr, x + (w - s) / 2, y + h - s);
        cairo_scale(cr, s, s);
    } else {
        cairo_translate(cr, x + (w - side) / 2, y + (h - side) / 2);
        cairo_scale(cr, side, side);
    }
    glyph(cr, g, colour);
    cairo_restore(cr);
}

void drawGradient(cairo_t* cr, const Picture& p) {
    verticalGradient(cr, 0, p.height, p.c1, p.c2);
    cairo_paint(cr);
    // The dark bottom line and light top line are drawn only when the lower colour is opaque, so a
    // see-through gradient stays without edges.
    if (p.c2.a >= 1) {
        source(cr, darker(p.c2, 0.7));
        cairo_rectangle(cr, 0, p.height - 0.5, p.width, 0.5);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_rectangle(cr, 0, 0, p.width, 0.5);
        cairo_fill(cr);
    }
}

void drawPanel(cairo_t* cr, const Picture& p) {
    // The corner radius is 8 points, or a quarter of the shorter side if that is less: a panel 20
    // points high gets 5.
    const double r = std::min({8.0, p.width / 4, p.height / 4});
    // The half point inset keeps the whole one point outline inside the picture; on the edge
    // itself half of it would be cut off.
    roundedRect(cr, 0.5, 0.5, p.width - 1, p.height - 1, r);
    verticalGradient(cr, 0, p.height, p.c1, p.c2);
    cairo_fill_preserve(cr);
    source(cr, p.c3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void drawButton(cairo_t* cr, const Picture& p) {
    const double w = p.width, h = p.height;
    // Compared with a tolerance because the sizes are floating point numbers.
    const bool round = std::abs(w - h) < 1e-9;
    cairo_new_path(cr);
    if (p.glyph == "back" || p.glyph == "forward") {
        // The bar buttons point where they lead.
        const double tip = h * 0.42;
        const bool back = p.glyph == "back";
        cairo_save(cr);
        // One outline serves both directions: it is built pointing left, and "forward" mirrors it
        // across the width. cairo fixes points as they are added, so the restore after the path
        // leaves the shape as built.
        if (!back) {
            cairo_translate(cr, w, 0);
            cairo_scale(cr, -1, 1);
        }
        cairo_move_to(cr, 1, h / 2);
        cairo_line_to(cr, tip, 1);
        cairo_line_to(cr, w - 5, 1);
        cairo_arc(cr, w - 5, 5, 4, -M_PI / 2, 0);
        cairo_line_to(cr, w - 1, h - 5);
        cairo_arc(cr, w - 5, h - 5, 4, 0, M_PI / 2);
        cairo_line_to(cr, tip, h - 1);
        cairo_close_path(cr);
        cairo_restore(cr);
    } else if (round && w <= 40) {
        cairo_arc(cr, w / 2, h / 2, w / 2 - 0.5, 0, 2 * M_PI);
    } else {
        roundedRect(cr, 0.5, 0.5, w - 1, h - 1, std::min(6.0, h / 3));
    }
    verticalGradient(cr, 0, h, p.c1, p.c2);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_rectangle(cr, 0, 0, w, h / 2);
    cairo_fill(cr);
    cairo_restore(cr);
    source(cr, darker(p.c2, 0.75));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const double side = std::min(w, h) * (p.glyph == "back" || p.glyph == "forward" ? 0.55 : 0.62);
    // Moves the symbol away from the pointed end, towards the wider part of the button: at a
    // height of 30, 3.6 points right for "back" and left for "forward".
    const double shift = p.glyph == "back" ? h * 0.12 : p.glyph == "forward" ? -h * 0.12 : 0;
    glyphIn(cr, p.glyph, {1, 1, 1, 1}, shift, 0, w, h, side);
}

void drawArrow(cairo_t* cr, const Picture& p) {
    const double w = p.width, h = p.height;
    cairo_save(cr);
    // The arrow is built pointing down and flipped for "up"; any other name leaves it down.
    if (p.glyph == "up") {
        cairo_translate(cr, 0, h);
        cairo_scale(cr, 1, -1);
    }
    source(cr, p.c1);
    // The shaft takes 28 percent of the width. In a picture 20 wide it spans 7.2 to 12.8, and the
    // head spans 1 to 19.
    const double shaft = w * 0.28;
    cairo_move_to(cr, (w - shaft) / 2, h * 0.05);
    cairo_line_to(cr, (w + shaft) / 2, h * 0.05);
    cairo_line_to(cr, (w + shaft) / 2, h * 0.6);
    cairo_line_to(cr, w * 0.95, h * 0.6);
    cairo_line_to(cr, w / 2, h * 0.95);
    cairo_line_to(cr, w * 0.05, h * 0.6);
    cairo_line_to(cr, (w - shaft) / 2, h * 0.6);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawBubble(cairo_t* cr, const Picture& p) {
    const double w = p.width, h = p.height, tail = 8, r = 12;
    const bool left = p.glyph == "left";
    cairo_save(cr);
    // The shape is built with its tail on the left; any name but "left" mirrors it.
    if (!left) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    // The body starts after the tail. For a width of 60 it runs from 8.5 to 59.5, which leaves
    // half a point for the outline on the right.
    const double x = tail + 0.5, y = 0.5, bw = w - tail - 1, bh = h - 1;
    cairo_new_path(cr);
    cairo_move_to(cr, x + r, y);
    cairo_arc(cr, x + bw - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + bw - r, y + bh - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + bh - r, r, M_PI / 2, M_PI);
    // The tail sits at a fixed height, 14 to 24 points from the top. The lower left corner ends at
    // h - 12.5, so a picture below 36.5 points high would make the outline fold back on itself.
    cairo_line_to(cr, x, 24);
    cairo_line_to(cr, 0.5, 18);
    cairo_line_to(cr, x, 14);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    verticalGradient(cr, 0, h, p.c1, p.c2);
    cairo_fill_preserve(cr);
    source(cr, p.c3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawToggle(cairo_t* cr, const Picture& p) {
    const double s = std::min(p.width, p.height);
    const bool radio = p.glyph.rfind("radio", 0) == 0;
    // Any name other than these two is drawn as off; the "radio" prefix alone decides the shape.
    const bool on = p.glyph == "on" || p.glyph == "radio-on";
    cairo_new_path(cr);
    if (radio)
        cairo_arc(cr, s / 2, s / 2, s / 2 - 1, 0, 2 * M_PI);
    else
        roundedRect(cr, 1, 1, s - 2, s - 2, s * 0.18);
    // Only a ticked box is filled with c1. A chosen radio button keeps the c2 ground, so that its
    // c1 dot shows.
    source(cr, on && !radio ? p.c1 : p.c2);
    cairo_fill_preserve(cr);
    source(cr, on ? p.c1 : p.c3);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    if (!on) return;
    if (radio) {
        source(cr, p.c1);
        cairo_arc(cr, s / 2, s / 2, s * 0.24, 0, 2 * M_PI);
        cairo_fill(cr);
        return;
    }
    // The tick takes the ground colour, as the box behind it is now filled with c1. For a side of
    // 20 its line is 2.6 points wide.
    source(cr, p.c2);
    cairo_set_line_width(cr, s * 0.13);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    tickPath(cr, 0, 0, s);
    cairo_stroke(cr);
}

void drawPlaceholder(cairo_t* cr, const Picture& p) {
    const double w = p.width, h = p.height;
    source(cr, p.c1);
    cairo_paint(cr);
    source(cr, darker(p.c1, 0.9));
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_stroke(cr);
    // The picture sign: a framed landscape with a sun, in the middle.
    const double s = std::min(w, h) * 0.45, x = (w - s) / 2, y = (h - s * 0.8) / 2;
    source(cr, p.c2);
    // Below s = 20 the line stops shrinking, so the frame does not fade away in small pictures.
    cairo_set_line_width(cr, std::max(1.0, s * 0.05));
    roundedRect(cr, x, y, s, s * 0.8, s * 0.08);
    cairo_stroke(cr);
    cairo_move_to(cr, x + s * 0.1, y + s * 0.7);
    cairo_line_to(cr, x + s * 0.38, y + s * 0.36);
    cairo_line_to(cr, x + s * 0.58, y + s * 0.56);
    cairo_line_to(cr, x + s * 0.7, y + s * 0.46);
    cairo_line_to(cr, x + s * 0.9, y + s * 0.7);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, x + s * 0.72, y + s * 0.24, s * 0.08, 0, 2 * M_PI);
    cairo_fill(cr);
}

void drawAvatar(cairo_t* cr, const Picture& p) {
    const double w = p.width, h = p.height;
    roundedRect(cr, 0, 0, w, h, std::min(w, h) * 0.12);
    source(cr, p.c1);
    cairo_fill(cr);
    cairo_save(cr);
    // The fill used up the path, so it is built again for the clip, which keeps the figure inside
    // the rounded corners.
    roundedRect(cr, 0, 0, w, h, std::min(w, h) * 0.12);
    cairo_clip(cr);
    // The side of 0 is not used for "person". The box ends at the picture's bottom edge, so the
    // shoulders meet it: a 50 by 50 avatar puts the figure between y = 15 and 50.
    glyphIn(cr, "person", p.c2, w * 0.15, h * 0.2, w * 0.7, h * 0.8, 0);
    cairo_restore(cr);
}

void drawSmiley(cairo_t* cr, const Picture& p) {
    // The face fills a square in the upper left corner, and its parts are measured in r. With s =
    // 20 the centre is 10 and r is 9.
    const double s = std::min(p.width, p.height), c = s / 2, r = s / 2 - 1;
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    verticalGradient(cr, 0, s, p.c1, darker(p.c1, 0.8));
    cairo_fill_preserve(cr);
    source(cr, darker(p.c1, 0.55));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const Rgba ink = rgb(60, 40, 30);
    source(cr, ink);
    // Eyes.
    cairo_arc(cr, c - r * 0.36, c - r * 0.22, r * 0.12, 0, 2 * M_PI);
    cairo_fill(cr);
    // Only the right eye changes; a winking face gets the ordinary smile further down.
    if (p.glyph == "wink") {
        cairo_set_line_width(cr, r * 0.12);
        cairo_move_to(cr, c + r * 0.2, c - r * 0.22);
        cairo_line_to(cr, c + r * 0.52, c - r * 0.22);
        cairo_stroke(cr);
    } else {
        cairo_arc(cr, c + r * 0.36, c - r * 0.22, r * 0.12, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // Mouth.
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (p.glyph == "sad") {
        // The upper part of a circle, from -153 to -27 degrees, so the corners of the mouth hang
        // down.
        cairo_arc(cr, c, c + r * 0.62, r * 0.36, -M_PI * 0.85, -M_PI * 0.15);
        cairo_stroke(cr);
    } else if (p.glyph == "wow") {
        cairo_arc(cr, c, c + r * 0.38, r * 0.18, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (p.glyph == "grin") {
        // The lower half of a circle; closing it adds the straight upper lip.
        cairo_arc(cr, c, c + r * 0.12, r * 0.48, 0, M_PI);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        // The lower part of a circle, from 36 to 144 degrees. Every name without a mouth of its
        // own ends up here, and "tongue" adds a half disc on top.
        cairo_arc(cr, c, c + r * 0.08, r * 0.5, M_PI * 0.2, M_PI * 0.8);
        cairo_stroke(cr);
        if (p.glyph == "tongue") {
            cairo_set_source_rgb(cr, 0.9, 0.3, 0.35);
            cairo_arc(cr, c + r * 0.1, c + r * 0.6, r * 0.16, 0, M_PI);
            cairo_fill(cr);
        }
    }
}

// Needs the CGContext as well as cairo, because the words take their colour from its fill colour,
// not from source().
void drawPage(CGContext& ctx, const Picture& p) {
    cairo_t* cr = ctx.cairo();
    const double w = p.width, h = p.height;
    verticalGradient(cr, 0, h, p.c1, p.c2);
    cairo_paint(cr);
    // Soft rings behind the words.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
    // Filled discs that shrink from 0.3 to 0.18 of the width, with the middle one set lower. Where
    // two overlap, the white is laid on twice and looks brighter.
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, w * (0.2 + 0.3 * i), h * (0.25 + 0.18 * (i % 2)), w * (0.3 - 0.06 * i), 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The first line break parts the title from the line below it. Without one the whole text is
    // the title and the line is empty; further breaks stay in the line.
    const size_t cut = p.text.find('\n');
    const std::string title = p.text.substr(0, cut);
    const std::string line = cut == std::string::npos ? "" : p.text.substr(cut + 1);
    ctx.setFillColor(p.c3.r, p.c3.g, p.c3.b, p.c3.a);
    const auto titleFont = UIFont::boldSystemFontOfSize(30);
    const auto lineFont = UIFont::systemFontOfSize(16);
    // Placed by the height: on a page 480 high the title box starts at 201.6 and the line's box at
    // 253.6.
    drawInRect(title, CGRectMake(20, h * 0.42, w - 40, 44), titleFont, NSLineBreakByTruncatingTail,
               NSTextAlignmentCenter);
    ctx.setFillColor(p.c3.r, p.c3.g, p.c3.b, 0.85);
    drawInRect(line, CGRectMake(30, h * 0.42 + 52, w - 60, 60), lineFont, NSLineBreakByWordWrapping,
               NSTextAlignmentCenter);
    // On a page the glyph field holds the page number, so "2" is shown as "2 / 5". The total is
    // fixed here and must change with the set of pages.
    if (!p.glyph.empty()) {
        ctx.setFillColor(1, 1, 1, 0.6);
        drawInRect(p.glyph + " / 5", CGRectMake(0, h - 70, w, 20), UIFont::systemFontOfSize(13), NSLineBreakByClipping,
                   NSTextAlignmentCenter);
    }
}

} // namespace

std::shared_ptr<UIImage> paint(const Picture& p, double scale) {
    // The false asks for a context that is not opaque, so pixels no shape touches stay
    // transparent.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(p.width, p.height), false, scale);
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) {
        // The begin call is matched by an end call on this path too. Callers must expect null.
        UIGraphicsEndImageContext();
        return nullptr;
    }
    cairo_t* cr = ctx->cairo();
    cairo_save(cr);
    // There is no default, so a kind without a case yields an empty picture rather than null.
    switch (p.kind) {
    case Kind::Gradient:
        drawGradient(cr, p);
        break;
    case Kind::Panel:
        drawPanel(cr, p);
        break;
    case Kind::Button:
        drawButton(cr, p);
        break;
    case Kind::Glyph:
        // The 0.9 leaves a margin of 5 percent on each side, which gives thick lines and the badge
        // some room.
        glyphIn(cr, p.glyph, p.c1, 0, 0, p.width, p.height, std::min(p.width, p.height) * 0.9);
        break;
    case Kind::Arrow:
        drawArrow(cr, p);
        break;
    case Kind::Bubble:
        drawBubble(cr, p);
        break;
    case Kind::Dot: {
        const double s = std::min(p.width, p.height);
        source(cr, p.c1);
        cairo_arc(cr, p.width / 2, p.height / 2, s / 2 - 0.25, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    }
    case Kind::Toggle:
        drawToggle(cr, p);
        break;
    case Kind::Placeholder:
        drawPlaceholder(cr, p);
        break;
    case Kind::Avatar:
        drawAvatar(cr, p);
        break;
    case Kind::Smiley:
        drawSmiley(cr, p);
        break;
    case Kind::Page:
        drawPage(*ctx, p);
        break;
    }
    cairo_restore(cr);
    // Must come before the end call, which closes the context the image is taken from.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

} // namespace drawimages
