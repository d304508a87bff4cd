#pragma once

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Each test gets its own empty data folder and empty settings; the main run loop runs on the test's thread.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarvel-device-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        home_ = tmpl;
        tarvel::AppPaths::setDataFolder(home_);
        tarvel::Settings::shared().clear();
        tarvel::RunLoop::main().reset();
        tarvel::RunLoop::main().adoptCurrentThread();
        tarvel::log::setStderr(false);
    }
    void TearDown() override {
        tarvel::RunLoop::main().reset();
        tarvel::Settings::shared().clear();
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
};
