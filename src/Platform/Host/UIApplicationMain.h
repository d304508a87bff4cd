#pragma once

// The program's entry into the application: the push service of the device layer and the hosts meet the
// application object here, above both, so the view layer needs neither.

#include "Platform/UI/UIApplication.h"

#include <functional>
#include <memory>

// Registers the application with the device's push service and passes its answers and payloads on.
void UIApplicationUseRemoteNotifications();

// Runs the application: reads the host options (--headless, --script FILE, --out DIR, --scale N), makes the
// delegate, launches it in the host the options pick, runs until the host ends, terminates, and lets go of the
// delegate, the windows and every pending call before it returns. Answers the exit status (2 for options that
// cannot be read).
int UIApplicationMain(int argc, char** argv, const std::function<std::shared_ptr<UIApplicationDelegate>()>& makeDelegate);
