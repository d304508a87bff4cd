#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIViewContentMode.h"

#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
class UIImage;

enum CGPathDrawingMode {
    kCGPathFill = 0,
    kCGPathEOFill,
    kCGPathStroke,
    kCGPathFillStroke,
    kCGPathEOFillStroke,
};

enum CGLineCap { kCGLineCapButt = 0, kCGLineCapRound, kCGLineCapSquare };

// A drawing context over a cairo context, in points: the cairo context's own transform maps points to pixels
// (scale() pixels per point). Keeps the state the views draw with (fill and stroke colours, line width, alpha)
// and saves and restores it together with cairo's (clip, transform). Paths are built point by point and consumed
// by fill, stroke or clip.
class CGContext {
public:
    // Holds a reference to `cr`. `scale` is only reported (the caller has already set cairo's transform).
    explicit CGContext(cairo_t* cr, CGFloat scale = 1);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    cairo_t* cairo() const { return cr_; }
    CGFloat scale() const { return scale_; }

    void saveGState();
    void restoreGState(); // an unmatched restore does nothing

    void setFillColor(const UIColor& color);
    void setFillColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a);
    void setStrokeColor(const UIColor& color);
    void setStrokeColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a);
    void setLineWidth(CGFloat width);
    void setLineCap(CGLineCap cap);
    // Multiplies everything drawn from now on (colours, pictures, text), clamped to 0..1.
    void setAlpha(CGFloat alpha);
    const UIColor& fillColor() const { return state_.fill; }
    const UIColor& strokeColor() const { return state_.stroke; }
    CGFloat lineWidth() const { return state_.lineWidth; }
    CGFloat alpha() const { return state_.alpha; }

    void beginPath();
    void moveTo(CGFloat x, CGFloat y);
    void addLineTo(CGFloat x, CGFloat y);
    void addRect(const CGRect& rect);
    void addRoundedRect(const CGRect& rect, CGFloat radius);
    void addEllipseInRect(const CGRect& rect);
    // Angles in radians. `clockwise` is meant in y-up terms, as the platform call took it: on screen (y down) a
    // clockwise arc turns counter-clockwise.
    void addArc(CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void closePath();
    bool isPathEmpty() const;

    // Each consumes the current path.
    void fillPath();
    void eoFillPath();
    void strokePath();
    void drawPath(CGPathDrawingMode mode);
    // Narrows the clip to the current path.
    void clip();

    void fillRect(const CGRect& rect);
    void strokeRect(const CGRect& rect);
    void fillEllipseInRect(const CGRect& rect);
    void strokeEllipseInRect(const CGRect& rect);
    void strokeLineSegment(CGPoint from, CGPoint to);
    // Makes the rectangle transparent (ignores alpha and colours).
    void clearRect(const CGRect& rect);
    void clipToRect(const CGRect& rect);
    // The clip's bounding box in user coordinates.
    CGRect clipBoundingBox() const;

    void translateCTM(CGFloat tx, CGFloat ty);
    void scaleCTM(CGFloat sx, CGFloat sy);
    void rotateCTM(CGFloat angle);
    void concatCTM(const CGAffineTransform& transform);
    // Points to pixels (scale included).
    CGAffineTransform getCTM() const;

    // A picture placed in `rect` by the content mode (clipped to `rect` for the modes that overflow), at the
    // context's alpha. A stretchable picture stretches its middle column and row instead of scaling.
    void drawImage(const UIImage& image, const CGRect& rect, UIViewContentMode mode = UIViewContentModeScaleToFill);
    // A cairo pattern of the fill colour times alpha is set as source (text drawing uses it).
    void setSourceToFill();

private:
    // Moves the user-space edges to the nearest device pixel edges (under a rotation or skew, leaves them).
    void snapToDevicePixels(double (&xs)[4], double (&ys)[4]) const;
    struct State {
        UIColor fill{0, 0, 0, 1};
        UIColor stroke{0, 0, 0, 1};
        CGFloat lineWidth = 1;
        CGFloat alpha = 1;
    };
    void setSource(const UIColor& color);

    cairo_t* cr_;
    CGFloat scale_;
    State state_;
    std::vector<State> saved_;
};

using CGContextRef = CGContext*;

// The stack of current contexts, one per thread: views draw into the top one. Push and pop pair; the context
// must outlive its time on the stack.
CGContextRef UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext();

namespace tarvel::graphics {
// Pixels per point of the main screen (2 unless a host says otherwise). Image contexts made with scale 0 and the
// bundle pictures use it.
CGFloat mainScreenScale();
void setMainScreenScale(CGFloat scale);
} // namespace tarvel::graphics

// The drawing calls as the views make them. Each does nothing on a nil context.
inline void CGContextSaveGState(CGContextRef c) {
    if (c) c->saveGState();
}
inline void CGContextRestoreGState(CGContextRef c) {
    if (c) c->restoreGState();
}
inline void CGContextSetAlpha(CGContextRef c, CGFloat a) {
    if (c) c->setAlpha(a);
}
inline void CGContextSetLineWidth(CGContextRef c, CGFloat w) {
    if (c) c->setLineWidth(w);
}
inline void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
    if (c) c->setLineCap(cap);
}
inline void CGContextSetFillColorWithColor(CGContextRef c, const UIColorPtr& color) {
    if (c && color) c->setFillColor(*color);
}
inline void CGContextSetStrokeColorWithColor(CGContextRef c, const UIColorPtr& color) {
    if (c && color) c->setStrokeColor(*color);
}
inline void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (c) c->setFillColor(r, g, b, a);
}
inline void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (c) c->setStrokeColor(r, g, b, a);
}
inline void CGContextBeginPath(CGContextRef c) {
    if (c) c->beginPath();
}
inline void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    if (c) c->moveTo(x, y);
}
inline void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    if (c) c->addLineTo(x, y);
}
inline void CGContextAddRect(CGContextRef c, const CGRect& r) {
    if (c) c->addRect(r);
}
inline void CGContextAddEllipseInRect(CGContextRef c, const CGRect& r) {
    if (c) c->addEllipseInRect(r);
}
inline void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat start, CGFloat end,
                            int clockwise) {
    if (c) c->addArc(x, y, radius, start, end, clockwise != 0);
}
inline void CGContextClosePath(CGContextRef c) {
    if (c) c->closePath();
}
inline void CGContextFillPath(CGContextRef c) {
    if (c) c->fillPath();
}
inline void CGContextEOFillPath(CGContextRef c) {
    if (c) c->eoFillPath();
}
inline void CGContextStrokePath(CGContextRef c) {
    if (c) c->strokePath();
}
inline void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
    if (c) c->drawPath(mode);
}
inline void CGContextClip(CGContextRef c) {
    if (c) c->clip();
}
inline void CGContextFillRect(CGContextRef c, const CGRect& r) {
    if (c) c->fillRect(r);
}
inline void CGContextStrokeRect(CGContextRef c, const CGRect& r) {
    if (c) c->strokeRect(r);
}
inline void CGContextFillEllipseInRect(CGContextRef c, const CGRect& r) {
    if (c) c->fillEllipseInRect(r);
}
inline void CGContextStrokeEllipseInRect(CGContextRef c, const CGRect& r) {
    if (c) c->strokeEllipseInRect(r);
}
inline void CGContextClearRect(CGContextRef c, const CGRect& r) {
    if (c) c->clearRect(r);
}
inline void CGContextClipToRect(CGContextRef c, const CGRect& r) {
    if (c) c->clipToRect(r);
}
inline void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
    if (c) c->translateCTM(tx, ty);
}
inline void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
    if (c) c->scaleCTM(sx, sy);
}
inline void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
    if (c) c->rotateCTM(angle);
}
inline void CGContextConcatCTM(CGContextRef c, const CGAffineTransform& t) {
    if (c) c->concatCTM(t);
}
