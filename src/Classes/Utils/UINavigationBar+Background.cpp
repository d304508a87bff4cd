/*
 * Puts a background picture on navigation bars for the default bar metrics, either on all bars
 * through the appearance proxy or on one bar.
 */
#include "Classes/Utils/UINavigationBar+Background.h"

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UINavigationBar.h"

namespace UINavigationBarCustomImage {

void install() {
    UINavigationBar::appearance().setBackgroundImage(UIImage::imageNamed("navBarBg.png"), UIBarMetricsDefault);
}

void setImage(UINavigationBar& bar, const std::shared_ptr<UIImage>& image) {
    bar.setBackgroundImage(image, UIBarMetricsDefault);
}

} // namespace UINavigationBarCustomImage
