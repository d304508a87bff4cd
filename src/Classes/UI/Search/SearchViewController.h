#pragma once

#include "Classes/UI/TabRootScreen.h"

#include <memory>
#include <string>

// The 搜索 tab's root screen: its tab item and title; the screen's contents come with its own work.
class SearchViewController : public TabRootScreen {
public:
    static constexpr const char* kTitle = "搜索";
    static constexpr const char* kIcon = "icon_search.png";

    SearchViewController();
    std::string className() const override { return "SearchViewController"; }
};
