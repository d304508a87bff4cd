#pragma once

#include <atomic>
#include <memory>
#include <string>

class UIProgressHUD;
class UIProgressHUDDelegate;
class UIView;
class UIViewController;

// The HUD a screen shows while its request or job runs: it waits on the screen's loading flag and goes once the
// flag turns false.
namespace waiting_hud {

// Shows a HUD labelled `label` in the window of `anchor` (the key window when it is in none or there is no anchor),
// sized to the key window when there is one. `delegate` hears when it hid; `target` is kept alive until the wait
// has returned and the HUD is hidden, so the screen may pop itself meanwhile. Nil when there is no window to show
// it in.
std::shared_ptr<UIProgressHUD> show(const UIView* anchor, const std::shared_ptr<UIProgressHUDDelegate>& delegate,
                                    const std::shared_ptr<void>& target, const std::atomic<bool>& loading,
                                    const std::string& label);

// The same in `screen`'s window.
std::shared_ptr<UIProgressHUD> show(UIViewController& screen, const std::shared_ptr<UIProgressHUDDelegate>& delegate,
                                    const std::shared_ptr<void>& target, const std::atomic<bool>& loading,
                                    const std::string& label);

// The usual screen: its own delegate and target.
template <class Screen>
std::shared_ptr<UIProgressHUD> show(const std::shared_ptr<Screen>& screen, const std::atomic<bool>& loading,
                                    const std::string& label) {
    return show(*screen, screen, screen, loading, label);
}

// The answer to hudWasHidden: takes `hud` out of its superview and lets `held` go when it is that HUD.
void release(std::shared_ptr<UIProgressHUD>& held, UIProgressHUD* hud);

} // namespace waiting_hud
