/*
 * Wraps the headless host so that a test can act on views by text or class and see the result
 * straight away. Pointer, text and key input goes to the host, and most of these methods then
 * drain the main run loop, so handlers queued by the input have run before the test looks again.
 * Taps on a named target report a missing one as a test failure with the view tree attached.
 */
#include "support/UiDriver.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/UIView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvel::test {

UiDriver::UiDriver(CGFloat scale) : host_(tarvel::host::HeadlessHost::Options{scale, true}) {}

std::vector<std::shared_ptr<UIView>> UiDriver::allByClass(const std::string& className) const {
    return host_.findAll([&](const UIView& v) { return v.className() == className; });
}

// Looks the view up, then hands over to the view overload. ADD_FAILURE() marks the test failed
// without ending it, so callers that cannot go on should check the result.
bool UiDriver::tap(const std::string& text) {
    auto view = byText(text);
    if (!view) {
        ADD_FAILURE() << "nothing on screen shows \"" << text << "\"; on screen:\n" << dump();
        return false;
    }
    return tap(view);
}

// A null view, such as a lookup that found nothing, fails the same way as one that is off screen.
bool UiDriver::tap(const std::shared_ptr<UIView>& view) {
    if (!view || !host_.tapView(*view)) {
        ADD_FAILURE() << "the view to tap is not on screen:\n" << dump();
        return false;
    }
    return true;
}

// Reports nothing when the point hits no view, which lets tests tap empty or covered places on
// purpose.
void UiDriver::tapAt(CGFloat x, CGFloat y) {
    host_.tap(CGPoint{x, y});
    tarvel::RunLoop::main().runUntilIdle();
}

void UiDriver::drag(CGPoint from, CGPoint to, int steps, double seconds) {
    host_.drag(from, to, steps, seconds);
    tarvel::RunLoop::main().runUntilIdle();
}

bool UiDriver::type(const std::string& text) {
    // The answer is kept before the loop runs, as the work it triggers may move the focus.
    bool taken = host_.insertText(text);
    tarvel::RunLoop::main().runUntilIdle();
    return taken;
}

bool UiDriver::key(tarvel::host::Key k) {
    bool taken = host_.pressKey(k);
    tarvel::RunLoop::main().runUntilIdle();
    return taken;
}

std::vector<std::string> UiDriver::visibleTexts() const {
    std::vector<std::string> out;
    for (auto& v : host_.findAll([](const UIView&) { return true; })) {
        auto facts = tarvel::host::factsOf(*v);
        if (facts.hasText && !facts.text.empty()) out.push_back(facts.text);
    }
    return out;
}

// Compares whole strings: "确" does not match a button titled "确定".
bool UiDriver::showsText(const std::string& text) const {
    auto texts = visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace tarvel::test
