#pragma once

#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

class ZBShareAuthData;
class ZBShareNetworkManager;

// Platform codes of every share callback.
inline constexpr int kZBSharePlatformSina = 0;
inline constexpr int kZBSharePlatformTencent = 1;

// What an authorization page tells the share manager: the platform, whether the member granted access, and the
// redirect's fragment text (a string), or for a refusal the platform's error fields (a dictionary).
class ZBShareAuthDelegate {
public:
    virtual ~ZBShareAuthDelegate() = default;
    virtual void authPlatform(int platform, bool result, const nlohmann::ordered_json& data) = 0;
};

// What the share manager tells the screen that uses it. Both optional.
class ZBShareDelegate {
public:
    virtual ~ZBShareDelegate() = default;
    // A binding was stored: the platform's record.
    virtual void authPlatform(int platform, bool result, const std::shared_ptr<ZBShareAuthData>& data) {
        (void)platform, (void)result, (void)data;
    }
    // A share ended: the platform's reply on success, a message or the platform's error reply on failure.
    virtual void sharePlatform(int platform, bool result, const NetworkData& data) {
        (void)platform, (void)result, (void)data;
    }
};

// The share kit's one object: turns an authorization page's result into the platform's record, and posts a
// text (with or without a picture address) for the bound account, reporting each outcome to `shareDelegate`.
class ZBShareManager : public NetworkProtocol,
                       public ZBShareAuthDelegate,
                       public std::enable_shared_from_this<ZBShareManager> {
public:
    static std::shared_ptr<ZBShareManager> sharedInstance();
    static void resetSharedInstanceForTests();

    ZBShareManager();
    ~ZBShareManager() override;

    // Each answers NO and sends nothing (and no report follows) without a valid record for the platform or a
    // usable service address; else the request is on its way. A picture address that is not an http(s) address
    // shares the text alone. The delegate argument is not used: results go to shareDelegate.
    bool shareSinaWeibo(const std::string& text, const std::shared_ptr<ZBShareDelegate>& delg);
    bool shareQQWeibo(const std::string& text, const std::shared_ptr<ZBShareDelegate>& delg);
    bool shareSinaWeibo(const std::string& text, const std::string& imageUrl,
                        const std::shared_ptr<ZBShareDelegate>& delg);
    // Uploads the picture by its address first, then posts the text with the picture the platform keeps.
    bool shareQQWeibo(const std::string& text, const std::string& imageUrl,
                      const std::shared_ptr<ZBShareDelegate>& delg);

    // --- ZBShareAuthDelegate
    void authPlatform(int platform, bool result, const nlohmann::ordered_json& data) override;
    // --- NetworkProtocol
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    const std::shared_ptr<ZBShareNetworkManager>& network() const { return network_; }
    std::shared_ptr<ZBShareDelegate> shareDelegate() const { return shareDelegate_.lock(); }
    void setShareDelegate(const std::shared_ptr<ZBShareDelegate>& d) { shareDelegate_ = d; }
    // Clears the delegate only when it is still `d` (a screen going away).
    void releaseShareDelegate(const ZBShareDelegate* d);

private:
    void report(int platform, bool result, const NetworkData& data);

    std::shared_ptr<ZBShareNetworkManager> network_;
    std::weak_ptr<ZBShareDelegate> shareDelegate_;
    // The text of each Tencent picture share, by its upload request, until the upload's answer.
    std::map<const NetworkHeader*, std::string> pendingQQWeiboContents_;
};
