#pragma once

#include <functional>

class UIResponder;

namespace tarvel::ui {

// How a text input takes and gives up the focus, the same for one line and many: the delegate may refuse, the
// keyboard stays up while the focus passes from one input to the next, and comes up or goes down for this one
// once the input has told its delegate. The input's own steps (its caret, delegate calls, events and
// notifications) run in began and ended, with `editing` already set.

// shouldBegin may refuse. Answers whether the input is the first responder afterwards.
bool takeTextFocus(UIResponder& input, bool& editing, const std::function<bool()>& shouldBegin,
                   const std::function<void()>& began);

// shouldEnd may refuse, except when the input has left its window: it gives up the focus whatever the delegate
// says. Answers whether the input has given up the focus.
bool giveUpTextFocus(UIResponder& input, bool& editing, bool leavingWindow, const std::function<bool()>& shouldEnd,
                     const std::function<void()>& ended);

} // namespace tarvel::ui
