#pragma once

#include "Classes/UI/TabRootScreen.h"

#include <memory>
#include <string>

// The 信息 tab's root screen: its tab item and title; the screen's contents come with its own work.
class MessageViewController : public TabRootScreen {
public:
    static constexpr const char* kTitle = "信息";
    static constexpr const char* kIcon = "icon_message.png";

    MessageViewController();
    std::string className() const override { return "MessageViewController"; }
};
