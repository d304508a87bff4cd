#pragma once

#include "Platform/Host/WindowHost.h"

#include <chrono>
#include <functional>

namespace tarvel::test {

// Pumps the window host's events and the loop until pred holds or the limit passes. Real time: the window host
// runs on the system clock, so the limit is generous for a loaded machine.
inline bool pumpUntil(tarvel::host::WindowHost& host, const std::function<bool()>& pred, double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        host.pump(0.02);
    }
    return true;
}

} // namespace tarvel::test
