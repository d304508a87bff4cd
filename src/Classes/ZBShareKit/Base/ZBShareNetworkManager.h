#pragma once

#include "Classes/ZBLibrary/Managers/NetworkManager.h"

#include <memory>
#include <string>

// The share kit's request manager: url-encoded UTF-8 form POSTs of 30 s to the two services, and a reply filter
// that tells the services' success replies from their error objects.
class ZBShareNetworkManager : public NetworkManager {
public:
    static constexpr uint32_t kSinaShare = 100;        // Sina: a text
    static constexpr uint32_t kSinaSharePicture = 101; // Sina: a text with a picture address
    static constexpr uint32_t kQQWeiboShare = 102;     // Tencent: a text, or a text with an uploaded picture
    static constexpr uint32_t kQQWeiboOther = 103;     // Tencent: read like 102 (no request uses it)
    static constexpr uint32_t kQQWeiboUploadPic = 104; // Tencent: upload a picture by its address
    static constexpr const char* kParseError = "数据解析错误";

    // Success: Sina's reply without "error_code" or "error"; Tencent's with "ret" the number 0 (an upload also
    // needs "data" → "imgurl", which becomes the data). Failure: the reply (as JSON when it is JSON), or
    // "数据解析错误" for a reply that is not JSON.
    bool filter(NetworkHeader& header) override;
    // Both services answer a refusal (an expired token, a repeated text) with a 4xx status and their error object.
    bool readsErrorReplies() const override { return true; }

    // Each answers nil (nothing sent) without a token for the platform or a usable service address.
    std::shared_ptr<NetworkHeader> sinaShare(const std::string& text, const std::shared_ptr<NetworkProtocol>& delg);
    std::shared_ptr<NetworkHeader> qqWeiboUploadPic(const std::string& picUrl,
                                                    const std::shared_ptr<NetworkProtocol>& delg);
    std::shared_ptr<NetworkHeader> qqWeiboShare(const std::string& text, const std::shared_ptr<NetworkProtocol>& delg);
    std::shared_ptr<NetworkHeader> sinaShare(const std::string& text, const std::string& imageUrl,
                                             const std::shared_ptr<NetworkProtocol>& delg);
    std::shared_ptr<NetworkHeader> qqWeiboShare(const std::string& text, const std::string& imageUrl,
                                                const std::shared_ptr<NetworkProtocol>& delg);

    // The form POST every share request goes through (logged with the credentials masked).
    std::shared_ptr<NetworkHeader> addPostOperation(const std::string& url, uint32_t reqType,
                                                    const PostDatas& postDatas,
                                                    const std::shared_ptr<NetworkProtocol>& delegate);

private:
    std::shared_ptr<NetworkHeader> sina(const std::string& call, PostDatas fields, uint32_t code,
                                        const std::shared_ptr<NetworkProtocol>& delg);
    std::shared_ptr<NetworkHeader> tencent(const std::string& call, PostDatas fields, uint32_t code,
                                           const std::shared_ptr<NetworkProtocol>& delg);
};
