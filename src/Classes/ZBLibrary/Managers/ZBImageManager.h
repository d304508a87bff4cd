#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class UIImage;
class ZBImageOption;
class ZBImageProtocol;
class ZBCacheManager;
class ZBFileManager;
class ZBNetworkManager;

// The process-wide picture fetcher: memory first, then the file under cimages named by the key, then one download
// per key whose end answers every receiver waiting for that key. Waiting receivers are held until they are
// answered or withdraw themselves with cancelFetch(). Main thread only.
class ZBImageManager : public NetworkProtocol, public std::enable_shared_from_this<ZBImageManager> {
  public:
    static std::shared_ptr<ZBImageManager> create();
    static std::shared_ptr<ZBImageManager> sharedInstance();
    // Forgets the shared instance, cancelling its downloads (tests between cases).
    static void resetSharedInstanceForTests();

    ~ZBImageManager() override;
    ZBImageManager(const ZBImageManager&) = delete;
    ZBImageManager& operator=(const ZBImageManager&) = delete;

    // The picture when it is in memory or in its file; otherwise nil, and the request's receiver (if any) gets
    // the downloaded picture or the failure later. Nil and nothing queued for an unusable url or key.
    std::shared_ptr<UIImage> fetchImage(const std::shared_ptr<ZBImageOption>& option);
    // Withdraws the receiver from the key's waiting list; the download goes on for the others.
    void cancelFetch(const std::string& key, const ZBImageProtocol* target);
    // Forgets the key's files (ctmp and cimages) and its memory entry, so the next fetch downloads again.
    void removeFromFileAndCache(const std::string& key);

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    ZBFileManager& fileManager() const { return *fileManager_; }
    ZBNetworkManager& networkManager() const { return *networkManager_; }
    ZBCacheManager& cacheManager() const { return *cacheManager_; }
    // Receivers waiting for the key, and whether its download is running (tests, diagnostics).
    size_t waitingCount(const std::string& key) const;
    bool isDownloading(const std::string& key) const;

    // Whether a url may be fetched at all: longer than four characters and beginning with "http".
    static bool isUsableURL(const std::string& url);

  private:
    ZBImageManager();
    using Receivers = std::vector<std::shared_ptr<ZBImageProtocol>>;
    // Answers everybody waiting for the key and closes its download record.
    void finishDownload(const std::string& key, const std::shared_ptr<UIImage>& image);
    std::string keyOfHeader(const NetworkHeader& header) const;

    std::unique_ptr<ZBFileManager> fileManager_;
    std::unique_ptr<ZBNetworkManager> networkManager_;
    std::unique_ptr<ZBCacheManager> cacheManager_;
    struct Download {
        std::shared_ptr<ZBImageOption> option; // the request that started it: size, crop type, release flag
        std::shared_ptr<NetworkHeader> header; // how its end is recognised, whatever its data then holds
    };
    // The download running for each key (at most one: two would write the same file).
    std::map<std::string, Download> downloadQueue_;
    std::map<std::string, Receivers> waitingQueue_;
    // The receivers being answered right now, so that a withdrawal from inside a callback still counts.
    std::vector<std::pair<std::string, Receivers*>> answering_;
};
