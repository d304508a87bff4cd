#pragma once

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "support/TempHome.h"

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
