#pragma once

#include "support/UiDriver.h"

namespace tarvel::test {

// The first-start guide has no button: a member leaves it by swiping through its five pages and past the last.
inline constexpr int kGuideSwipes = 5;

inline void swipeThroughGuide(UiDriver& driver) {
    for (int i = 0; i < kGuideSwipes; ++i) {
        driver.drag({300, 240}, {20, 240});
        driver.idle();
    }
}

// The same as lines of a host script.
inline constexpr const char* kGuideSwipeScript = "drag 300 240 20 240\nidle\ndrag 300 240 20 240\nidle\n"
                                                 "drag 300 240 20 240\nidle\ndrag 300 240 20 240\nidle\n"
                                                 "drag 300 240 20 240\nidle\n";

} // namespace tarvel::test
