#pragma once

#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <memory>

// Every UI test runs on the manual clock, so animations, settles and tap intervals cost no real time.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& loop = tarvel::RunLoop::main();
        loop.reset();
        loop.adoptCurrentThread();
        clock_ = std::make_shared<tarvel::ManualClock>();
        loop.setClock(clock_);
    }
    void TearDown() override {
        auto& loop = tarvel::RunLoop::main();
        loop.reset();
        loop.setClock(nullptr);
    }
    void advance(double seconds) { tarvel::RunLoop::main().advance(seconds); }
    double now() const { return clock_->now(); }

    std::shared_ptr<tarvel::ManualClock> clock_;
};
