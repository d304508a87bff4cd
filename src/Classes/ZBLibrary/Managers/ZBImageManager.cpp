#include "Classes/ZBLibrary/Managers/ZBImageManager.h"

#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Components/view/ZBImageProtocol.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBFileManager.h"
#include "Classes/ZBLibrary/Managers/ZBNetworkManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIImage.h"

#include <algorithm>

namespace {

constexpr unsigned kPictureType = 0;

std::shared_ptr<ZBImageManager>& sharedSlot() {
    static auto* slot = new std::shared_ptr<ZBImageManager>();
    return *slot;
}

bool isDownloadType(uint32_t reqType) {
    return reqType == 0 || reqType == 1;
}

} // namespace

std::shared_ptr<ZBImageManager> ZBImageManager::create() {
    return std::shared_ptr<ZBImageManager>(new ZBImageManager());
}

std::shared_ptr<ZBImageManager> ZBImageManager::sharedInstance() {
    auto& slot = sharedSlot();
    if (!slot) slot = create();
    return slot;
}

void ZBImageManager::resetSharedInstanceForTests() {
    sharedSlot().reset();
}

ZBImageManager::ZBImageManager()
    : fileManager_(std::make_unique<ZBFileManager>()), networkManager_(std::make_unique<ZBNetworkManager>()),
      cacheManager_(std::make_unique<ZBCacheManager>()) {
    networkManager_->setDownloadImageFolder(fileManager_->getCachedImagePath());
}

ZBImageManager::~ZBImageManager() {
    if (networkManager_) networkManager_->unregistNetwork(this);
}

bool ZBImageManager::isUsableURL(const std::string& url) {
    return url.size() > 4 && tarvel::text::startsWith(url, "http");
}

std::shared_ptr<UIImage> ZBImageManager::fetchImage(const std::shared_ptr<ZBImageOption>& option) {
    if (!option) return nullptr;
    const std::string key = option->key();
    // The key names a file under cimages: nothing else may ever be read, written or deleted through it.
    if (!isUsableURL(option->url()) || !ZBFileManager::isPlainFileName(key)) return nullptr;

    if (auto image = cacheManager_->getObjectAs<UIImage>(key, kPictureType)) return image;
    if (auto image = fileManager_->loadCachedImageFromFile(key)) {
        cacheManager_->addObject(image, key, kPictureType, option->releaseAutomatically());
        return image;
    }

    if (auto running = downloadQueue_.find(key); running != downloadQueue_.end()) {
        // One transfer per key: its end answers this receiver too.
        option->setHeader(running->second.header);
    } else {
        // The folder may have been cleared (settings) or moved since the last download.
        networkManager_->setDownloadImageFolder(fileManager_->getCachedImagePath());
        if (networkManager_->downloadImageFolder().empty()) return nullptr;
        const auto self = shared_from_this();
        auto header = option->compress() ? networkManager_->downloadAndResizeImage(option->url(), key, self)
                                         : networkManager_->downloadImage(option->url(), key, self);
        // Nothing was sent, so nobody may be left waiting for it.
        if (!header) return nullptr;
        option->setHeader(header);
        downloadQueue_[key] = Download{option, header};
    }

    auto& receivers = waitingQueue_[key];
    if (auto delegate = option->delegate()) {
        if (std::find(receivers.begin(), receivers.end(), delegate) == receivers.end())
            receivers.push_back(std::move(delegate));
    }
    return nullptr;
}

void ZBImageManager::cancelFetch(const std::string& key, const ZBImageProtocol* target) {
    if (!target) return;
    const auto same = [target](const std::shared_ptr<ZBImageProtocol>& r) { return r.get() == target; };
    if (auto it = waitingQueue_.find(key); it != waitingQueue_.end())
        it->second.erase(std::remove_if(it->second.begin(), it->second.end(), same), it->second.end());
    for (auto& [answeringKey, receivers] : answering_) {
        if (answeringKey != key) continue;
        for (auto& r : *receivers)
            if (same(r)) r.reset();
    }
}

void ZBImageManager::removeFromFileAndCache(const std::string& key) {
    if (!ZBFileManager::isPlainFileName(key)) return;
    fileManager_->removeFile(key, ZBFolderTmp);
    fileManager_->removeFile(key, ZBFolderImages);
    cacheManager_->removeObject(key, kPictureType);
}

std::string ZBImageManager::keyOfHeader(const NetworkHeader& header) const {
    for (const auto& [key, download] : downloadQueue_)
        if (download.header.get() == &header) return key;
    return {};
}

void ZBImageManager::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    const std::string key = keyOfHeader(*header);
    if (key.empty()) return; // not a download of ours (or already answered)
    const std::shared_ptr<ZBImageOption> option = downloadQueue_[key].option;

    std::shared_ptr<UIImage> image;
    if (isDownloadType(header->reqType())) {
        image = fileManager_->loadCachedImageFromFile(key);
        if (!image) {
            // Whatever came (an error page, a cut-off file) is no picture: it must not be served from the cache.
            fileManager_->removeFile(key, ZBFolderImages);
        } else if (header->reqType() == 1) {
            // The file keeps the picture as received; memory gets the resized one. A picture that cannot be
            // resized counts as no picture rather than a success without one.
            image = ZBUtil::imageByScalingAndCroppingForSize(option->compressSize(), image, option->cropType());
        }
    }
    if (image) cacheManager_->addObject(image, key, kPictureType, option->releaseAutomatically());
    finishDownload(key, image);
}

void ZBImageManager::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    // The data holds the failure text here, so the key comes from our own record of the download.
    const std::string key = keyOfHeader(*header);
    if (key.empty()) return;
    finishDownload(key, nullptr);
}

void ZBImageManager::finishDownload(const std::string& key, const std::shared_ptr<UIImage>& image) {
    downloadQueue_.erase(key);
    // Take the list out before calling anybody: a receiver may fetch the key again (joining a new list) or
    // withdraw from inside its callback, and everybody waiting now must be answered exactly once.
    Receivers receivers;
    if (auto it = waitingQueue_.find(key); it != waitingQueue_.end()) receivers.swap(it->second);
    if (receivers.empty()) return;
    const auto keepAlive = shared_from_this();
    answering_.emplace_back(key, &receivers);
    for (size_t i = 0; i < receivers.size(); ++i) {
        const auto receiver = receivers[i]; // a copy: the slot may be cleared by a withdrawal during the call
        if (receiver) receiver->ZBImage(image, image != nullptr, nullptr);
    }
    answering_.erase(std::find_if(answering_.begin(), answering_.end(),
                                  [&](const auto& entry) { return entry.second == &receivers; }));
}

size_t ZBImageManager::waitingCount(const std::string& key) const {
    const auto it = waitingQueue_.find(key);
    return it == waitingQueue_.end() ? 0 : it->second.size();
}

bool ZBImageManager::isDownloading(const std::string& key) const {
    return downloadQueue_.count(key) > 0;
}
