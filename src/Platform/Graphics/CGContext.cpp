/*
 * Wraps a cairo context in a CoreGraphics-style drawing interface. Colours and alpha are held in
 * state_ and become cairo's source only when something is painted, while path, clip, transform and
 * line cap live in cairo itself. saveGState and restoreGState move both halves together, so the
 * two stacks must stay the same depth. Path calls build up cairo's current path, and the fill,
 * stroke and clip calls use it up. Pictures go through paintSlice, once when plain or up to nine
 * times when stretchable. The end of the file keeps a per-thread stack of current contexts and the
 * main screen scale.
 */
#include "Platform/Graphics/CGContext.h"

#include "Platform/Graphics/UIImage.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

CGContext::CGContext(cairo_t* cr, CGFloat scale) : cr_(cairo_reference(cr)), scale_(scale) {}

CGContext::~CGContext() {
    // Leave the cairo context as it was handed over, whatever saves the drawing code forgot to restore.
    while (!saved_.empty())
        restoreGState();
    cairo_destroy(cr_);
}

void CGContext::saveGState() {
    cairo_save(cr_);
    saved_.push_back(state_);
}

void CGContext::restoreGState() {
    // Without this check an unmatched restore would undo a cairo_save made by the caller, or put
    // the cairo context in error.
    if (saved_.empty()) return;
    cairo_restore(cr_);
    state_ = saved_.back();
    saved_.pop_back();
}

void CGContext::setFillColor(const UIColor& color) {
    // Only remembered here: cairo has a single source shared by fill and stroke, so the colour is
    // set just before painting.
    state_.fill = color;
}
void CGContext::setFillColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    state_.fill = UIColor(r, g, b, a);
}
void CGContext::setStrokeColor(const UIColor& color) {
    state_.stroke = color;
}
void CGContext::setStrokeColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    state_.stroke = UIColor(r, g, b, a);
}

void CGContext::setLineWidth(CGFloat width) {
    // Written as a negation so that NaN is refused along with negative widths; zero is accepted.
    if (!(width >= 0)) return;
    state_.lineWidth = width;
    cairo_set_line_width(cr_, width);
}

void CGContext::setLineCap(CGLineCap cap) {
    // The cap has no copy in state_; cairo_save and cairo_restore carry it.
    cairo_set_line_cap(cr_, cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                            : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
}

void CGContext::setAlpha(CGFloat alpha) {
    // Replaces the previous alpha rather than multiplying it: setting 0.5 twice leaves 0.5. NaN
    // counts as opaque.
    state_.alpha = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
}

void CGContext::setSource(const UIColor& c) {
    // Alpha is applied at paint time, so it also affects colours chosen before setAlpha: a colour
    // of alpha 0.5 under a context alpha of 0.5 paints at 0.25.
    cairo_set_source_rgba(cr_, c.red(), c.green(), c.blue(), c.alpha() * state_.alpha);
}

void CGContext::setSourceToFill() {
    setSource(state_.fill);
}

void CGContext::beginPath() {
    cairo_new_path(cr_);
}
void CGContext::moveTo(CGFloat x, CGFloat y) {
    cairo_move_to(cr_, x, y);
}

void CGContext::addLineTo(CGFloat x, CGFloat y) {
    // A line with no start point starts where it is, as the platform did.
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, x, y);
    cairo_line_to(cr_, x, y);
}

void CGContext::addRect(const CGRect& r) {
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
}

void CGContext::addRoundedRect(const CGRect& r, CGFloat radius) {
    const CGFloat x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
    // A radius over half the shorter side would make the corners overlap. For a 100 by 20
    // rectangle, a radius of 50 becomes 10 and the ends are half circles.
    const CGFloat rad = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (rad <= 0) return addRect(r);
    // Starts without a current point; otherwise cairo_arc would draw a line from the previous path
    // to the first corner.
    cairo_new_sub_path(cr_);
    // The corners run top right, bottom right, bottom left, top left. cairo_arc joins each to the
    // one before with a straight line, which forms the sides, and closing the path adds the last.
    cairo_arc(cr_, x + w - rad, y + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
    cairo_arc(cr_, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr_, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void CGContext::addEllipseInRect(const CGRect& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    // The path is not part of what cairo saves, so the restore below drops the scaling but keeps
    // the ellipse. A later stroke then has an even line width instead of one stretched with the
    // shape.
    cairo_save(cr_);
    cairo_translate(cr_, r.midX(), r.midY());
    cairo_scale(cr_, r.width() / 2, r.height() / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}

void CGContext::addArc(CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    // The flag picks which way round to go between the same angles: from 0 to pi/2 gives a quarter
    // circle without it and the other three quarters with it. An existing current point is joined
    // to the start of the arc by a line.
    if (clockwise)
        cairo_arc_negative(cr_, x, y, radius, startAngle, endAngle);
    else
        cairo_arc(cr_, x, y, radius, startAngle, endAngle);
}

void CGContext::closePath() {
    cairo_close_path(cr_);
}

bool CGContext::isPathEmpty() const {
    cairo_path_t* path = cairo_copy_path(cr_);
    // A lone moveTo already counts as content.
    const bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

void CGContext::fillPath() {
    setSource(state_.fill);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
}

void CGContext::eoFillPath() {
    setSource(state_.fill);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr_);
    // cairo remembers the rule between calls, and clipToRect and clearRect fill or clip without
    // setting one.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void CGContext::strokePath() {
    setSource(state_.stroke);
    // Needed even if setLineWidth was never called: cairo's own default width is 2, while state_
    // starts at 1.
    cairo_set_line_width(cr_, state_.lineWidth);
    cairo_stroke(cr_);
}

void CGContext::drawPath(CGPathDrawingMode mode) {
    const bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    const bool fill = mode != kCGPathStroke;
    const bool stroke = mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
    if (fill) {
        setSource(state_.fill);
        cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        // A plain fill would use up the path and leave nothing to stroke. The stroke comes second,
        // so the inner half of the line covers the edge of the fill.
        if (stroke)
            cairo_fill_preserve(cr_);
        else
            cairo_fill(cr_);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    }
    if (stroke) strokePath();
}

void CGContext::clip() {
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    // The clip can only shrink; restoring an earlier state is the way to widen it again.
    cairo_clip(cr_);
}

void CGContext::fillRect(const CGRect& r) {
    // Any path under construction is dropped, here and in the other shape helpers below.
    cairo_new_path(cr_);
    addRect(r);
    fillPath();
}

void CGContext::strokeRect(const CGRect& r) {
    cairo_new_path(cr_);
    addRect(r);
    strokePath();
}

void CGContext::fillEllipseInRect(const CGRect& r) {
    cairo_new_path(cr_);
    addEllipseInRect(r);
    fillPath();
}

void CGContext::strokeEllipseInRect(const CGRect& r) {
    cairo_new_path(cr_);
    addEllipseInRect(r);
    strokePath();
}

void CGContext::strokeLineSegment(CGPoint from, CGPoint to) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    strokePath();
}

void CGContext::clearRect(const CGRect& r) {
    cairo_save(cr_);
    // The operator erases whatever the source is, but still only inside the current clip. The
    // restore brings the normal operator back.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr_);
    addRect(r);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void CGContext::clipToRect(const CGRect& r) {
    cairo_new_path(cr_);
    addRect(r);
    cairo_clip(cr_);
}

CGRect CGContext::clipBoundingBox() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

void CGContext::translateCTM(CGFloat tx, CGFloat ty) {
    cairo_translate(cr_, tx, ty);
}
void CGContext::scaleCTM(CGFloat sx, CGFloat sy) {
    if (sx == 0 || sy == 0 || std::isnan(sx) || std::isnan(sy)) return; // cairo would put the context in error
    cairo_scale(cr_, sx, sy);
}
void CGContext::rotateCTM(CGFloat angle) {
    cairo_rotate(cr_, angle);
}

void CGContext::concatCTM(const CGAffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // Inversion serves only as the test and overwrites m, so the matrix is filled in again before
    // use.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return; // a singular transform would break the context
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

CGAffineTransform CGContext::getCTM() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // Same field order as cairo_matrix_init takes in concatCTM: xx, yx, xy, yy are a, b, c, d.
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

namespace {

// Paints the source rectangle (in pixels of the picture) into the destination rectangle (in points).
void paintSlice(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, double dx, double dy,
                double dw, double dh, double alpha) {
    // Empty slices are normal for a picture without caps on one axis; this also keeps the
    // divisions below away from zero.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    cairo_save(cr);
    cairo_new_path(cr);
    // The clip bounds the paint, which with a padded source would otherwise spread over the whole
    // surrounding clip.
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    // One unit now equals one source pixel: 40 pixels into 20 points scales by 0.5.
    cairo_scale(cr, dw / sw, dh / sh);
    // Each slice samples only its own pixels: a stretched middle column must not blend into the caps beside it.
    const bool whole = sx == 0 && sy == 0 && sw == cairo_image_surface_get_width(surface) &&
                       sh == cairo_image_surface_get_height(surface);
    // Both branches yield a reference of our own, so the single destroy at the end fits either.
    cairo_surface_t* slice =
        whole ? cairo_surface_reference(surface) : cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_set_source_surface(cr, slice, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Pad keeps the edges of a scaled picture sharp instead of fading them into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(slice);
}

// One axis of a stretchable picture: source spans in pixels and destination spans in points for the start cap,
// the stretching middle and the end cap.
struct Spans {
    // The src spans add up to the picture's pixels and dst to the destination length, so running
    // sums give the slice edges.
    double src[3], dst[3];
};

// The stretching middle is one point wide. With cap 10, size 21, 42 pixels at scale 2 and a
// destination of 50, src is 20, 2, 20 and dst is 10, 30, 10. For a destination of 10, dst becomes
// 5, 0, 5.
Spans axisSpans(int cap, double sizePts, double pixels, double scale, double destLength) {
    Spans s{};
    // No cap: the whole axis stretches as the middle span.
    if (cap <= 0) {
        s.src[1] = pixels;
        s.dst[1] = destLength;
        return s;
    }
    const double startPts = cap, endPts = std::max(0.0, sizePts - cap - 1);
    s.src[0] = std::min(pixels, cap * scale);
    s.src[1] = std::min(pixels - s.src[0], scale);
    s.src[2] = std::max(0.0, pixels - s.src[0] - s.src[1]);
    double start = startPts, end = endPts, middle = destLength - startPts - endPts;
    if (middle < 0) {
        // Narrower than both caps: the caps shrink together and nothing stretches.
        const double f = startPts + endPts > 0 ? destLength / (startPts + endPts) : 0;
        start *= f;
        end *= f;
        middle = 0;
    }
    s.dst[0] = start;
    s.dst[1] = middle;
    s.dst[2] = end;
    return s;
}

} // namespace

// At scale 2 with no offset, an edge at 10.3 lands on 20.6, rounds to 21 and comes back as 10.5.
// Neighbouring slices share an edge value, so they still meet exactly.
void CGContext::snapToDevicePixels(double (&xs)[4], double (&ys)[4]) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // Only an unrotated, unskewed drawing has pixel-aligned edges to snap to.
    if (m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0) return;
    for (double& x : xs)
        x = (std::round(m.xx * x + m.x0) - m.x0) / m.xx;
    for (double& y : ys)
        y = (std::round(m.yy * y + m.y0) - m.y0) / m.yy;
}

void CGContext::drawImage(const UIImage& image, const CGRect& rect, UIViewContentMode mode) {
    const CGSize size = image.size();
    const CGRect dest = UIContentModeRect(mode, size, rect);
    if (dest.width() <= 0 || dest.height() <= 0 || state_.alpha <= 0) return;
    // The remaining modes can place the picture partly outside rect, so they need the extra clip.
    const bool overflows = mode != UIViewContentModeScaleToFill && mode != UIViewContentModeRedraw &&
                           mode != UIViewContentModeScaleAspectFit;
    cairo_save(cr_);
    if (overflows) clipToRect(rect);
    const double pw = image.pixelWidth(), ph = image.pixelHeight(), scale = image.scale();
    if (!image.isStretchable()) {
        paintSlice(cr_, image.CGImage(), 0, 0, pw, ph, dest.minX(), dest.minY(), dest.width(), dest.height(),
                   state_.alpha);
    } else {
        const Spans h = axisSpans(image.leftCapWidth(), size.width, pw, scale, dest.width());
        const Spans v = axisSpans(image.topCapHeight(), size.height, ph, scale, dest.height());
        // The slice edges, snapped to device pixels: two antialiased clips meeting inside a pixel each cover
        // only part of it, and the picture shows a lighter line there.
        double xs[4] = {dest.minX()}, ys[4] = {dest.minY()};
        for (int i = 0; i < 3; ++i) {
            xs[i + 1] = xs[i] + h.dst[i];
            ys[i + 1] = ys[i] + v.dst[i];
        }
        snapToDevicePixels(xs, ys);
        double sy = 0;
        for (int row = 0; row < 3; ++row) {
            double sx = 0;
            for (int col = 0; col < 3; ++col) {
                paintSlice(cr_, image.CGImage(), sx, sy, h.src[col], v.src[row], xs[col], ys[row],
                           xs[col + 1] - xs[col], ys[row + 1] - ys[row], state_.alpha);
                // Advances in source pixels even when the slice was skipped as empty.
                sx += h.src[col];
            }
            sy += v.src[row];
        }
    }
    cairo_restore(cr_);
}

namespace {
// Each thread draws into its own current context, so a worker can scale a picture while the main thread draws.
std::vector<CGContextRef>& contextStack() {
    thread_local std::vector<CGContextRef> stack;
    return stack;
}
CGFloat gMainScreenScale = 2;
} // namespace

CGContextRef UIGraphicsGetCurrentContext() {
    // A null result is fine for the CGContext functions, which ignore it.
    return contextStack().empty() ? nullptr : contextStack().back();
}
void UIGraphicsPushContext(CGContextRef context) {
    contextStack().push_back(context);
}
void UIGraphicsPopContext() {
    if (!contextStack().empty()) contextStack().pop_back();
}

namespace tarvel::graphics {
CGFloat mainScreenScale() {
    return gMainScreenScale;
}
void setMainScreenScale(CGFloat scale) {
    // NaN fails the comparison too, so the scale stays positive.
    if (scale > 0) gMainScreenScale = scale;
}
} // namespace tarvel::graphics
