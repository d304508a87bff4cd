/*
 * Value types for places and areas, and free functions that build new values from them without
 * touching their arguments. A rectangle may carry a negative width or height: its edge accessors
 * sort the two sides, and intersection and union build on those accessors, while offset and inset
 * work on the raw origin and size. Transforms treat a point as a row vector, so a concatenation
 * reads left to right in the order it is applied.
 */
#pragma once

#include <algorithm>
#include <cmath>

// Points, sizes, rectangles, insets and affine transforms, in points (the window's scale factor is applied only
// when drawing into pixels).
using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;

    CGFloat minX() const { return std::min(origin.x, origin.x + size.width); }
    CGFloat minY() const { return std::min(origin.y, origin.y + size.height); }
    CGFloat maxX() const { return std::max(origin.x, origin.x + size.width); }
    CGFloat maxY() const { return std::max(origin.y, origin.y + size.height); }
    CGFloat midX() const { return origin.x + size.width / 2; }
    CGFloat midY() const { return origin.y + size.height / 2; }
    CGFloat width() const { return std::fabs(size.width); }
    CGFloat height() const { return std::fabs(size.height); }
    // Tests the signed size, not width(): a rectangle at x 10 with width -4 spans 6 to 10 and
    // reports width() 4, yet counts as empty here.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Half-open on both axes: with x from 0 to 10, 0 is inside and 10 is not, so two rectangles
    // sharing an edge never both contain a point.
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Strict comparisons, so rectangles that only touch along an edge do not intersect.
    bool intersects(const CGRect& o) const {
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
               o.minY() < maxY();
    }
};

struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};

// [a b 0; c d 0; tx ty 1], applied as x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
    // Exact comparison: a rotation by a computed full turn leaves a tiny sine in b and c and is
    // not reported as identity.
    bool isIdentity() const { return *this == CGAffineTransform{}; }
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline CGSize CGSizeMake(CGFloat w, CGFloat h) { return {w, h}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return {{x, y}, {w, h}}; }
inline UIEdgeInsets UIEdgeInsetsMake(CGFloat t, CGFloat l, CGFloat b, CGFloat r) { return {t, l, b, r}; }

inline CGFloat CGRectGetMinX(const CGRect& r) { return r.minX(); }
inline CGFloat CGRectGetMinY(const CGRect& r) { return r.minY(); }
inline CGFloat CGRectGetMaxX(const CGRect& r) { return r.maxX(); }
inline CGFloat CGRectGetMaxY(const CGRect& r) { return r.maxY(); }
inline CGFloat CGRectGetMidX(const CGRect& r) { return r.midX(); }
inline CGFloat CGRectGetMidY(const CGRect& r) { return r.midY(); }
inline CGFloat CGRectGetWidth(const CGRect& r) { return r.width(); }
inline CGFloat CGRectGetHeight(const CGRect& r) { return r.height(); }
inline bool CGRectContainsPoint(const CGRect& r, CGPoint p) { return r.contains(p); }
inline bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) { return a.intersects(b); }
inline CGRect CGRectOffset(const CGRect& r, CGFloat dx, CGFloat dy) {
    return CGRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}
inline CGRect CGRectInset(const CGRect& r, CGFloat dx, CGFloat dy) {
    // The centre stays put, and negative amounts grow the rectangle. Nothing is clamped: a width
    // of 10 inset by 6 becomes -2, which isEmpty() reports as empty.
    return CGRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}
inline CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
    CGFloat x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    CGFloat x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    // Touching or disjoint inputs give the zero rectangle at the origin, so the result's position
    // means nothing when it is empty.
    if (x1 <= x0 || y1 <= y0) return CGRectZero;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
inline CGRect CGRectUnion(const CGRect& a, const CGRect& b) {
    // An empty rectangle adds nothing, not even its origin; otherwise a zero rectangle would drag
    // the union to (0, 0). If both are empty, b comes back.
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    CGFloat x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    CGFloat x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
inline CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& i) {
    // Each side moves by its own amount: 100 by 50 with left 10, right 20, top 5 and bottom 5
    // leaves 70 by 40.
    return CGRectMake(r.origin.x + i.left, r.origin.y + i.top, r.size.width - i.left - i.right,
                      r.size.height - i.top - i.bottom);
}

inline CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    CGFloat c = std::cos(angle), s = std::sin(angle);
    // A quarter turn takes (1, 0) to (0, 1), which looks clockwise where y grows downwards.
    return {c, s, -s, c, 0, 0};
}
inline CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
inline CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }
// t1 then t2.
inline CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
    // The translation of t1 passes through t2 as well: moving by 10 and then scaling by 2 gives tx
    // 20, while the reverse order gives 10.
    return {t1.a * t2.a + t1.b * t2.c,         t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,         t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
inline CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
