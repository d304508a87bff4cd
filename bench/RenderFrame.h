#pragma once

#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIWindow.h"
#include "support/TempHome.h"

#include <cairo.h>

#include <memory>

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

// A screen's benchmark set: a data folder of its own on the manual clock, a 320 x 480 window and the 640 x 960
// picture its frames are drawn into, made once as the host makes it (a benchmark times frames, not a new picture
// for each).
struct BenchWindow {
    tarvel::test::TempHome home{true};
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);

    BenchWindow() = default;
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;
    ~BenchWindow() { cairo_surface_destroy(surface); }

    // The window laid out and one frame of it drawn.
    void draw() {
        window->layoutIfNeeded();
        benchRenderFrame(*window, surface);
    }
};
