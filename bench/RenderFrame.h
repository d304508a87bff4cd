#pragma once

#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIWindow.h"

#include <cairo.h>

// Draws `window` into `surface` at scale 2, as the host draws a frame of a 320 x 480 window on a 640 x 960 screen.
inline void benchRenderFrame(UIWindow& window, cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    {
        CGContext ctx(cr, 2);
        window.render(ctx);
    }
    cairo_destroy(cr);
}
