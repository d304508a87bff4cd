/*
 * Shows a progress HUD over a window for as long as a caller's atomic flag is true. The HUD runs a
 * wait loop that polls the flag, and its delegate later answers with release, which removes the
 * view and drops the caller's reference.
 */
#include "Classes/Utils/WaitingHud.h"

#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWindow.h"

#include <chrono>
#include <thread>

namespace waiting_hud {

std::shared_ptr<UIProgressHUD> show(const UIView* anchor, const std::shared_ptr<UIProgressHUDDelegate>& delegate,
                                    const std::shared_ptr<void>& target, const std::atomic<bool>& loading,
                                    const std::string& label) {
    auto keyWindow = UIWindow::keyWindow();
    auto anchored = anchor ? anchor->window() : nullptr;
    // The anchor's own window wins over the key window, while the HUD is still sized to the key
    // window if one exists.
    auto window = anchored ? anchored : keyWindow;
    if (!window) return nullptr;
    auto hud = UIProgressHUD::initWithWindow(keyWindow ? keyWindow : window);
    window->addSubview(hud);
    hud->setDelegate(delegate);
    hud->setLabelText(label);
    hud->showWhileExecuting(
        [&loading] {
            // The flag is captured by reference, so it has to outlive this loop. A flag that is a
            // member of `target` does, since `target` is held until the wait ends. A change is
            // noticed after about 10 ms.
            while (loading)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        target, true);
    return hud;
}

std::shared_ptr<UIProgressHUD> show(UIViewController& screen, const std::shared_ptr<UIProgressHUDDelegate>& delegate,
                                    const std::shared_ptr<void>& target, const std::atomic<bool>& loading,
                                    const std::string& label) {
    return show(screen.view().get(), delegate, target, loading, label);
}

void release(std::shared_ptr<UIProgressHUD>& held, UIProgressHUD* hud) {
    if (hud) hud->removeFromSuperview();
    // A newer HUD stored in `held` survives the late hiding of an older one.
    if (held.get() == hud) held.reset();
}

} // namespace waiting_hud
