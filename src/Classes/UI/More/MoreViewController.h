#pragma once

#include "Classes/UI/TabRootScreen.h"

#include <memory>
#include <string>

// The 更多 tab's root screen: its tab item and title; the screen's contents come with its own work.
class MoreViewController : public TabRootScreen {
public:
    static constexpr const char* kTitle = "更多";
    static constexpr const char* kIcon = "icon_more.png";

    MoreViewController();
    std::string className() const override { return "MoreViewController"; }
};
