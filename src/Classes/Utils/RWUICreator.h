#pragma once

#include "Platform/UI/UIControl.h"

#include <memory>
#include <string>

class RichSegment;
class UIBarButtonItem;
class UIButton;

// Makers of the shared bar pieces.
class RWUICreator {
public:
    // The back button of the account screens: "btn_back.png" behind the title, sized to fit both. The action runs
    // on touch-up-inside while `target` lives (a null target: always).
    static std::shared_ptr<UIButton> createBackButton(const std::string& title, const std::shared_ptr<void>& target,
                                                      UIControl::Action selector);
    // A bar item whose custom view is that button (a navigation item's left item).
    static std::shared_ptr<UIBarButtonItem>
    createBackButtonItem(const std::string& title, const std::shared_ptr<void>& target, UIControl::Action selector);
    // The same over "btn_right.png".
    static std::shared_ptr<UIBarButtonItem>
    createRightButtonItem(const std::string& title, const std::shared_ptr<void>& target, UIControl::Action selector);
    // The picture tab bar of the interface file "MainTabView" (type 3; any other type gives nil).
    static std::shared_ptr<RichSegment> createRichSegment(int type);
};
