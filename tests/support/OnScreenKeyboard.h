#pragma once

#include "Platform/UI/KeyboardKeysView.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvel::test {

// The on-screen keyboard's keys as they show now (nil before the keyboard first came up).
inline std::shared_ptr<tarvel::ui::KeyboardKeysView> onScreenKeys() {
    return std::dynamic_pointer_cast<tarvel::ui::KeyboardKeysView>(UIKeyboard::shared().keysView());
}

// The labels of the keys that show one (the pictured shift and delete keys have none).
inline std::vector<std::string> onScreenKeyLabels() {
    std::vector<std::string> out;
    if (auto keys = onScreenKeys())
        for (const auto& k : keys->keys())
            if (!k.label.empty()) out.push_back(k.label);
    return out;
}

// The centre of the key showing `label` ("shift" and "delete" for those two), in screen points, for a tap.
inline CGPoint onScreenKeyCentre(const std::string& label) {
    auto keys = onScreenKeys();
    if (keys && UIKeyboard::shared().keyboardWindow()) {
        const CGRect window = UIKeyboard::shared().keyboardWindow()->frame();
        for (const auto& k : keys->keys())
            if (k.label == label || (label == "shift" && k.kind == tarvel::ui::KeyCap::Kind::Shift) ||
                (label == "delete" && k.kind == tarvel::ui::KeyCap::Kind::Delete))
                return CGPointMake(window.minX() + k.frame.midX(), window.minY() + k.frame.midY());
    }
    ADD_FAILURE() << "no key " << label << " on the on-screen keyboard";
    return {};
}

} // namespace tarvel::test
