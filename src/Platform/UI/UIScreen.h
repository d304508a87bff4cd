#pragma once

#include "Platform/Graphics/Geometry.h"

// The phone's screen: 320 x 480 points, portrait, at the window's scale factor; the status bar takes the top
// 20 points of the application frame while it shows.
class UIScreen {
public:
    static UIScreen& mainScreen();
    CGRect bounds() const { return bounds_; }
    // The screen less the status bar when it shows.
    CGRect applicationFrame() const;
    CGFloat scale() const;
    bool statusBarHidden() const { return statusBarHidden_; }
    // Hosts and the application keep this in step with the drawn status bar.
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    // Tests stand in a taller screen (320 x 568) for the code that picks pictures by screen height; the
    // hosts still draw 320 x 480. resetBoundsForTests() goes back to the usual screen.
    void setBoundsForTests(const CGRect& bounds) { bounds_ = bounds; }
    void resetBoundsForTests() { bounds_ = kDefaultBounds; }
    static constexpr CGRect kDefaultBounds{{0, 0}, {320, 480}};

private:
    UIScreen() = default;
    CGRect bounds_ = kDefaultBounds;
    bool statusBarHidden_ = false;
};
