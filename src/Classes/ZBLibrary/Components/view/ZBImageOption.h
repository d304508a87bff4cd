#pragma once

#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <string>

class ZBImageProtocol;
class NetworkHeader;

// One picture request to the image manager: which picture (url, and key = ZBUtil::hashString of the url), how
// to resize it after a download, whether the memory cache may drop it, and who receives a downloaded picture.
class ZBImageOption {
  public:
    static std::shared_ptr<ZBImageOption> init() { return std::make_shared<ZBImageOption>(); }

    // The picture key; names the picture in the memory cache and its file under cimages. Empty: no key.
    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    // Target size of the resizing after a download (points).
    CGSize compressSize() const { return compressSize_; }
    void setCompressSize(CGSize size) { compressSize_ = size; }
    // YES: resize after downloading (download type 1); NO: use the picture as received (type 0).
    bool compress() const { return compress_; }
    void setCompress(bool compress) { compress_ = compress; }
    // YES: the memory cache may drop the picture once nothing else holds it; NO: it stays for the run.
    bool releaseAutomatically() const { return releaseAutomatically_; }
    void setReleaseAutomatically(bool release) { releaseAutomatically_ = release; }
    // ZBCropCover (0) or ZBCropFit (1).
    unsigned cropType() const { return cropType_; }
    void setCropType(unsigned type) { cropType_ = type; }
    // The receiver; not owned by the request (the image manager holds it while it waits).
    std::shared_ptr<ZBImageProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ZBImageProtocol>& delegate) { delegate_ = delegate; }
    // The header of the download started for this request; not owned.
    std::shared_ptr<NetworkHeader> header() const { return header_.lock(); }
    void setHeader(const std::shared_ptr<NetworkHeader>& header) { header_ = header; }

  private:
    std::string key_;
    std::string url_;
    CGSize compressSize_{};
    bool compress_ = false;
    bool releaseAutomatically_ = true;
    unsigned cropType_ = 0;
    std::weak_ptr<ZBImageProtocol> delegate_;
    std::weak_ptr<NetworkHeader> header_;
};

using ZBImageOptionPtr = std::shared_ptr<ZBImageOption>;
