/*
 * Works out the rectangle content takes inside bounds: first the modes that fill or scale, then
 * those that only place it. The result may reach outside bounds.
 */
#include "Platform/Graphics/UIViewContentMode.h"

#include <algorithm>

CGRect UIContentModeRect(UIViewContentMode mode, CGSize content, const CGRect& bounds) {
    const CGFloat bx = bounds.minX(), by = bounds.minY(), bw = bounds.width(), bh = bounds.height();
    const CGFloat cw = content.width, ch = content.height;
    switch (mode) {
    case UIViewContentModeScaleToFill:
    case UIViewContentModeRedraw:
        return CGRectMake(bx, by, bw, bh);
    case UIViewContentModeScaleAspectFit:
    case UIViewContentModeScaleAspectFill: {
        // Leaves before the divisions below, which need both sides above zero.
        if (!(cw > 0) || !(ch > 0)) return CGRectMake(bx + bw / 2, by + bh / 2, 0, 0);
        const CGFloat sx = bw / cw, sy = bh / ch;
        // Content 100 x 50 in 200 x 200 gives factors 2 and 4. Fit takes 2, so 200 x 100 at y 50;
        // Fill takes 4, so 400 x 200 at x -100.
        const CGFloat s = mode == UIViewContentModeScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const CGFloat w = cw * s, h = ch * s;
        return CGRectMake(bx + (bw - w) / 2, by + (bh - h) / 2, w, h);
    }
    default:
        break;
    }
    // The remaining modes keep the content's own size and only place it.
    CGFloat x = bx + (bw - cw) / 2, y = by + (bh - ch) / 2;
    // Both start centred: an edge mode replaces one, a corner mode both, and Center keeps them.
    switch (mode) {
    case UIViewContentModeTop:
        y = by;
        break;
    case UIViewContentModeBottom:
        y = by + bh - ch;
        break;
    case UIViewContentModeLeft:
        x = bx;
        break;
    case UIViewContentModeRight:
        x = bx + bw - cw;
        break;
    case UIViewContentModeTopLeft:
        x = bx, y = by;
        break;
    case UIViewContentModeTopRight:
        x = bx + bw - cw, y = by;
        break;
    case UIViewContentModeBottomLeft:
        x = bx, y = by + bh - ch;
        break;
    case UIViewContentModeBottomRight:
        x = bx + bw - cw, y = by + bh - ch;
        break;
    default:
        break;
    }
    return CGRectMake(x, y, cw, ch);
}
