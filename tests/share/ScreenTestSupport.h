/*
 * Puts a screen on the navigation stack and runs the driver, so a test gets it back ready to be
 * tapped and read. Buttons are then judged by the name of their picture, which shows whether a
 * platform is unbound, bound or chosen.
 */
#pragma once

// The share suites' helpers for the two screens: pushing them and reading the binding screen's buttons.

#include "ShareTestSupport.h"

#include "Classes/ZBShareKit/ShareBindingViewController.h"
#include "Classes/ZBShareKit/ShareThreadViewController.h"

namespace share_test {

class ScreenTest : public ShareTest {
protected:
    std::shared_ptr<ShareBindingViewController> pushBinding() {
        auto screen = std::make_shared<ShareBindingViewController>();
        nav->pushViewController(screen, true);
        driver->step(1);
        return screen;
    }

    std::shared_ptr<ShareThreadViewController> pushShare(const std::string& content,
                                                         std::optional<std::string> picture = std::nullopt) {
        auto screen = std::make_shared<ShareThreadViewController>();
        // Text and picture are set before the push, so the screen has them when its view is built.
        screen->setShareContent(content);
        screen->setShareImgUrl(std::move(picture));
        nav->pushViewController(screen, true);
        driver->step(1);
        driver->idle();
        return screen;
    }

    // The bind / unbind button of a row of the binding screen.
    static std::shared_ptr<UIButton> rowButton(const std::shared_ptr<ShareBindingViewController>& screen, int row) {
        // A table gives no cell for a row it is not showing; the result is then null.
        auto cell = screen->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
        if (!cell) return nullptr;
        for (const auto& v : cell->contentView()->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() == row) return b;
        return nullptr;
    }
    static std::string picture(const std::shared_ptr<UIButton>& button) {
        auto image = button ? button->imageForState(UIControlStateNormal) : nullptr;
        return image ? image->name() : "<none>";
    }
};

} // namespace share_test
