#pragma once

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"
#include "support/TempHome.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// Each test gets its own empty data folder and empty settings; the main run loop runs on the test's thread.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<tarvel::test::TempHome>();
        tarvel::Settings::shared().clear();
        tarvel::RunLoop::main().reset();
        tarvel::RunLoop::main().adoptCurrentThread();
        tarvel::log::setStderr(false);
    }
    void TearDown() override {
        tarvel::RunLoop::main().reset();
        tarvel::Settings::shared().clear();
        home_.reset();
    }
    const std::filesystem::path& home() const { return home_->path(); }

private:
    std::unique_ptr<tarvel::test::TempHome> home_;
};

// A picture of one colour, w x h pixels at scale 1.
inline std::shared_ptr<UIImage> solidPicture(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = UIImage::imageWithSurface(s, 1);
    cairo_surface_destroy(s);
    return image;
}
