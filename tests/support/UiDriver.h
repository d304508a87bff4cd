#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/Host/HeadlessHost.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class UIView;

namespace tarvel::test {

// Drives what is on screen the way a user would, through the headless host and the manual clock: find views,
// tap, drag and type, move time on, read what is shown, save a screenshot. Make it before the screens (it puts
// the run loop on a manual clock unless the test already did).
class UiDriver {
public:
    explicit UiDriver(CGFloat scale = 2);

    tarvel::host::HeadlessHost& host() { return host_; }

    // Shown views only; the frontmost match when several fit.
    std::shared_ptr<UIView> byClass(const std::string& className) const { return host_.findByClass(className); }
    std::shared_ptr<UIView> byText(const std::string& text) const { return host_.findByText(text); }
    std::shared_ptr<UIView> byTag(int tag) const { return host_.findByTag(tag); }
    std::shared_ptr<UIView> byOutlet(const std::string& name) const { return host_.findByOutlet(name); }
    // Every shown view of the class, back to front.
    std::vector<std::shared_ptr<UIView>> allByClass(const std::string& className) const;

    // Taps, then runs what became ready. False (and a test failure message) when the target is not on screen.
    bool tap(const std::string& text);
    bool tap(const std::shared_ptr<UIView>& view);
    void tapAt(CGFloat x, CGFloat y);
    void drag(CGPoint from, CGPoint to, int steps = 10, double seconds = 0.3);
    // Typing and keys for the focused text input; false when nothing took them.
    bool type(const std::string& text);
    bool key(tarvel::host::Key key);

    // Moves the manual clock on, firing what falls due.
    void step(double seconds) { host_.wait(seconds); }
    // Runs until nothing is left to do (transfers included) or the limit passes.
    bool idle(double limitSeconds = 30) { return host_.idle(limitSeconds); }

    // The texts of the shown views that have one (labels, button titles, fields), back to front.
    std::vector<std::string> visibleTexts() const;
    bool showsText(const std::string& text) const;
    std::string dump() const { return tarvel::host::dumpViewTree(); }
    bool screenshot(const std::filesystem::path& pngFile) { return host_.screenshot(pngFile); }

private:
    tarvel::host::HeadlessHost host_;
};

} // namespace tarvel::test
