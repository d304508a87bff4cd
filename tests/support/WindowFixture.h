#pragma once

// The client's screens in the real window (SDL) host against the sample forum: the window opened, the forum
// started, waiting on the window host's frames and reading its pixels back. Header-only: it reads the pixels
// through SDL and writes them through cairo, which only the suites that draw in a window link.

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Host/WindowHost.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"
#include "support/WindowPump.h"

#include <SDL2/SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvel::test {

class WindowFixture : public ::testing::Test {
protected:
    // The window host opened at scale 2 and the client pointed at a sample forum of the case's own; the case is
    // skipped where there is no display to open a window on (check IsSkipped() after).
    void openWindowAndForum(const std::string& title) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under xvfb-run for the window host)";
        tarvel::log::setStderr(false);
        host = std::make_unique<tarvel::host::WindowHost>(2);
        std::string why;
        if (!host->open(title, &why)) GTEST_SKIP() << "no window could be opened: " << why;
        forum = SampleForum::start();
        auto& settings = tarvel::Settings::shared();
        settings.set("forumRoot", forum->root());
        settings.set("apiKey", forum->apiKey());
    }

    // The screens go, the window emptied first; then the host and the forum.
    void closeScreens() {
        if (window) window->setRootViewController(nullptr);
        nav.reset();
        window.reset();
    }
    void closeHostAndForum() {
        host.reset();
        forum.reset();
    }

    bool pumpUntil(const std::function<bool()>& pred, double seconds = 20) {
        return tarvel::test::pumpUntil(*host, pred, seconds);
    }

    // The window's pixels as cairo reads them (ARGB, one 32-bit word each).
    std::vector<uint32_t> readPixels(int& w, int& h) {
        SDL_Renderer* renderer = SDL_GetRenderer(host->sdlWindow());
        SDL_GetRendererOutputSize(renderer, &w, &h);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
        return pixels;
    }

    // The pixel at the point (x, y) in points, at the host's scale 2.
    static uint32_t pixelAt(const std::vector<uint32_t>& pixels, int w, int x, int y) {
        return pixels[static_cast<size_t>(y * 2) * static_cast<size_t>(w) + static_cast<size_t>(x * 2)];
    }
    static int brightness(uint32_t argb) {
        return static_cast<int>(((argb >> 16) & 255) + ((argb >> 8) & 255) + (argb & 255));
    }

    // For the eye: with TARVEL_SHOT_DIR=DIR set, the pixels as DIR/<name>.png.
    static void keepForTheEye(std::vector<uint32_t>& pixels, int w, int h, const std::string& name) {
        const char* dir = std::getenv("TARVEL_SHOT_DIR");
        if (!dir || !*dir) return;
        auto* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                            CAIRO_FORMAT_RGB24, w, h, w * 4);
        cairo_surface_write_to_png(surface, (std::filesystem::path(dir) / (name + ".png")).c_str());
        cairo_surface_destroy(surface);
    }

    TempHome home;
    std::unique_ptr<tarvel::host::WindowHost> host;
    std::unique_ptr<SampleForum> forum;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
};

} // namespace tarvel::test
