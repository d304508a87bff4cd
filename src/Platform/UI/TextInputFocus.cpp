#include "Platform/UI/TextInputFocus.h"

#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UIResponder.h"

namespace tarvel::ui {

bool takeTextFocus(UIResponder& input, bool& editing, const std::function<bool()>& shouldBegin,
                   const std::function<void()>& began) {
    if (input.isFirstResponder()) return true;
    if (!input.canBecomeFirstResponder()) return false;
    // The delegate calls may drop the last other reference to the input.
    auto keep = input.shared_from_this();
    if (!shouldBegin()) return false;
    {
        // The input giving up the focus must not take the keyboard down: it stays for this one.
        UIKeyboard::Handover handover;
        if (!input.UIResponder::becomeFirstResponder()) return false;
    }
    editing = true;
    began();
    // A delegate may have moved the focus on already.
    if (input.isFirstResponder()) UIKeyboard::shared().inputDidBecomeFirstResponder(&input);
    return true;
}

bool giveUpTextFocus(UIResponder& input, bool& editing, bool leavingWindow, const std::function<bool()>& shouldEnd,
                     const std::function<void()>& ended) {
    if (!input.isFirstResponder()) return true;
    auto keep = input.shared_from_this();
    if (!leavingWindow && !shouldEnd()) return false;
    if (!input.UIResponder::resignFirstResponder()) return false;
    editing = false;
    ended();
    UIKeyboard::shared().inputDidResignFirstResponder(&input);
    return true;
}

} // namespace tarvel::ui
