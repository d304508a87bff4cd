/*
 * Provides the one shared screen, its usable area and its scale.
 */
#include "Platform/UI/UIScreen.h"

#include "Platform/Graphics/CGContext.h"

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

CGRect UIScreen::applicationFrame() const {
    if (statusBarHidden_) return bounds_;
    // On the 480 point screen this leaves 460 points below the bar.
    return CGRectMake(0, 20, bounds_.size.width, bounds_.size.height - 20);
}

CGFloat UIScreen::scale() const {
    return tarvel::graphics::mainScreenScale();
}
