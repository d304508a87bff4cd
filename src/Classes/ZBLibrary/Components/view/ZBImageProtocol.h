#pragma once

#include <memory>

class UIImage;

// The receiver of a picture request: the image manager calls it once with the downloaded picture, or with nil and
// NO when the download failed or gave no picture. Info is always nil. Main thread.
class ZBImageProtocol {
  public:
    virtual ~ZBImageProtocol() = default;
    virtual void ZBImage(const std::shared_ptr<UIImage>& image, bool fetchResult,
                         const std::shared_ptr<void>& info) = 0;
};
