#pragma once

#include "Pictures.h"

#include <memory>

class UIImage;

namespace drawimages {

// Draws one picture at the given scale (pixels per point).
std::shared_ptr<UIImage> paint(const Picture& picture, double scale);

} // namespace drawimages
