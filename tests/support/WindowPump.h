#pragma once

#include "Platform/Host/WindowHost.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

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

// The window host opened at scale 2, or nil with the reason in *why where there is no display or no window can
// be opened (the caller skips the case).
inline std::unique_ptr<tarvel::host::WindowHost> openWindowHost(const std::string& title, std::string* why) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        *why = "no DISPLAY (run under xvfb-run for the window host)";
        return nullptr;
    }
    auto host = std::make_unique<tarvel::host::WindowHost>(2);
    std::string reason;
    if (!host->open(title, &reason)) {
        *why = "no window could be opened: " + reason;
        return nullptr;
    }
    return host;
}

} // namespace tarvel::test
