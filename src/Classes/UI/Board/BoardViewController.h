#pragma once

#include "Classes/UI/TabRootScreen.h"

#include <memory>
#include <string>

// The 版块 tab's root screen: its tab item and title; the screen's contents come with its own work.
class BoardViewController : public TabRootScreen {
public:
    static constexpr const char* kTitle = "版块";
    static constexpr const char* kIcon = "icon_board.png";

    BoardViewController();
    std::string className() const override { return "BoardViewController"; }
    void viewDidLoad() override;
};
