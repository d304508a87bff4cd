#pragma once

#include "Classes/UI/TabRootScreen.h"

#include <memory>
#include <string>

// The 首页 tab's root screen: its tab item and title; the screen's contents come with its own work.
class PostViewController : public TabRootScreen {
public:
    static constexpr const char* kTitle = "首页";
    static constexpr const char* kIcon = "icon_post.png";

    PostViewController();
    std::string className() const override { return "PostViewController"; }
};
