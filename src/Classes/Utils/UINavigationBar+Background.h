#pragma once

#include <memory>

class UIImage;
class UINavigationBar;

// The client's own look for navigation bars: the bundle picture "navBarBg.png" over the whole bar, the items drawn
// over it as usual.
namespace UINavigationBarCustomImage {

// Makes every navigation bar of the run show the picture (done once at start-up; again is harmless).
void install();
// One bar's own picture, in place of the shared one (nil goes back to the shared one).
void setImage(UINavigationBar& bar, const std::shared_ptr<UIImage>& image);

} // namespace UINavigationBarCustomImage
