#pragma once

#include "Platform/Graphics/Geometry.h"

// How a picture (or a view's content) of one size is placed in a rectangle of another.
enum UIViewContentMode {
    UIViewContentModeScaleToFill = 0,
    UIViewContentModeScaleAspectFit,
    UIViewContentModeScaleAspectFill,
    UIViewContentModeRedraw,
    UIViewContentModeCenter,
    UIViewContentModeTop,
    UIViewContentModeBottom,
    UIViewContentModeLeft,
    UIViewContentModeRight,
    UIViewContentModeTopLeft,
    UIViewContentModeTopRight,
    UIViewContentModeBottomLeft,
    UIViewContentModeBottomRight,
};

// Where content of `content` size lands inside `bounds` under the mode (Redraw behaves as ScaleToFill). The
// aspect modes keep the content centred; a content size with a zero side gives an empty rectangle at the centre.
CGRect UIContentModeRect(UIViewContentMode mode, CGSize content, const CGRect& bounds);
