/*
 * Runs the two flows of the share kit. An authorization result is parsed, stamped with the time,
 * stored in the platform's record and then announced to the share delegate. A share checks the
 * record, starts a request with this object as its receiver, and ends in networkFinished() or
 * networkFailed(), where the request code tells which platform to report. A Tencent picture share
 * takes two requests, with its text parked in between.
 */
#include "Classes/ZBShareKit/Base/ZBShareManager.h"

#include "Classes/ZBShareKit/Base/ZBShareNetworkManager.h"
#include "Classes/ZBShareKit/Base/ZBShareUtils.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboData.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboData.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"

#include <cstdio>

namespace {

// Returns a reference so that the callers can create or clear the instance in place.
std::shared_ptr<ZBShareManager>& shared() {
    static std::shared_ptr<ZBShareManager> instance;
    return instance;
}

constexpr const char* kNotSent = "分享请求未能发出";

} // namespace

// Created through make_shared because the share calls hand out shared_from_this().
std::shared_ptr<ZBShareManager> ZBShareManager::sharedInstance() {
    if (!shared()) shared() = std::make_shared<ZBShareManager>();
    return shared();
}

// Drops only this reference; the next sharedInstance() call builds a fresh manager.
void ZBShareManager::resetSharedInstanceForTests() {
    shared().reset();
}

ZBShareManager::ZBShareManager() : network_(std::make_shared<ZBShareNetworkManager>()) {}

ZBShareManager::~ZBShareManager() {
    // The network manager can outlive this object, since network() hands out its shared pointer.
    if (network_) network_->unregistNetwork(this);
}

void ZBShareManager::releaseShareDelegate(const ZBShareDelegate* d) {
    auto current = shareDelegate_.lock();
    // The address check keeps a closing screen from removing the delegate of the screen that
    // replaced it. A screen already being destroyed can no longer be locked, which is the null
    // case.
    if (!current || current.get() == d) shareDelegate_.reset();
}

bool ZBShareManager::shareSinaWeibo(const std::string& text, const std::shared_ptr<ZBShareDelegate>&) {
    if (SinaWeiboData::sharedInstance()->tokenExpired()) return false;
    // True means only that the request was created; the outcome arrives later through the
    // delegate.
    return network_->sinaShare(text, shared_from_this()) != nullptr;
}

bool ZBShareManager::shareQQWeibo(const std::string& text, const std::shared_ptr<ZBShareDelegate>&) {
    if (QQWeiboData::sharedInstance()->tokenExpired()) return false;
    return network_->qqWeiboShare(text, shared_from_this()) != nullptr;
}

bool ZBShareManager::shareSinaWeibo(const std::string& text, const std::string& imageUrl,
                                    const std::shared_ptr<ZBShareDelegate>& delg) {
    if (!ZBShareUtils::isPictureAddress(imageUrl)) return shareSinaWeibo(text, delg);
    if (SinaWeiboData::sharedInstance()->tokenExpired()) return false;
    // Sina takes text and picture address in one request, so nothing has to be remembered here.
    return network_->sinaShare(text, imageUrl, shared_from_this()) != nullptr;
}

bool ZBShareManager::shareQQWeibo(const std::string& text, const std::string& imageUrl,
                                  const std::shared_ptr<ZBShareDelegate>& delg) {
    if (!ZBShareUtils::isPictureAddress(imageUrl)) return shareQQWeibo(text, delg);
    if (QQWeiboData::sharedInstance()->tokenExpired()) return false;
    // Only the first of two requests: the text follows in networkFinished(), so a true answer here
    // can still end in a failure report.
    auto header = network_->qqWeiboUploadPic(imageUrl, shared_from_this());
    if (!header) return false;
    // Each picture share carries its own text to its second request, so two at once never mix them up.
    pendingQQWeiboContents_[header.get()] = text;
    return true;
}

void ZBShareManager::authPlatform(int platform, bool result, const nlohmann::ordered_json& data) {
    if (platform != kZBSharePlatformSina && platform != kZBSharePlatformTencent) return;
    // A Sina refusal is dropped: the page stays until the member goes back.
    if (platform == kZBSharePlatformSina && !result) return;
    // A Tencent refusal that carries its error fields as a dictionary ends here, so the stored
    // record stays as it was.
    if (!data.is_string()) return;
    auto dict = ZBShareUtils::getParamsFromUrl(data.get<std::string>());
    char now[64];
    std::snprintf(now, sizeof now, "%.0f", tarvel::RunLoop::main().clock().wallTime());
    // Replaces any authTime from the redirect, so the lifetime counts from the local clock.
    dict["authTime"] = now;
    tarvel::log::info("share: authorization " + dict.dump());
    std::shared_ptr<ZBShareAuthData> record;
    if (platform == kZBSharePlatformSina)
        record = SinaWeiboData::sharedInstance();
    else
        record = QQWeiboData::sharedInstance();
    // Fills and saves before the delegate hears of it, so the delegate receives the new record.
    record->fillDataWithDict(dict);
    if (auto d = shareDelegate()) d->authPlatform(platform, result, record);
}

void ZBShareManager::report(int platform, bool result, const NetworkData& data) {
    if (auto d = shareDelegate()) d->sharePlatform(platform, result, data);
}

void ZBShareManager::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    switch (header->reqType()) {
    case ZBShareNetworkManager::kSinaShare:
    case ZBShareNetworkManager::kSinaSharePicture:
        report(kZBSharePlatformSina, true, header->data());
        break;
    // The second request of a picture share carries this code too, so its success is reported
    // here.
    case ZBShareNetworkManager::kQQWeiboShare:
    case ZBShareNetworkManager::kQQWeiboOther:
        report(kZBSharePlatformTencent, true, header->data());
        break;
    case ZBShareNetworkManager::kQQWeiboUploadPic: {
        auto it = pendingQQWeiboContents_.find(header.get());
        // Copied before the erase, which destroys the stored text.
        const std::string content = it == pendingQQWeiboContents_.end() ? std::string() : it->second;
        if (it != pendingQQWeiboContents_.end()) pendingQQWeiboContents_.erase(it);
        // The record may have expired since the upload: then the text never goes and the share failed.
        if (QQWeiboData::sharedInstance()->tokenExpired() ||
            !network_->qqWeiboShare(content, header->data().text(), shared_from_this()))
            report(kZBSharePlatformTencent, false, kNotSent);
        // Nothing is reported when the second request starts; its own answer brings the share's
        // one report.
        break;
    }
    default:
        break;
    }
}

void ZBShareManager::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    switch (header->reqType()) {
    case ZBShareNetworkManager::kSinaShare:
    case ZBShareNetworkManager::kSinaSharePicture:
        report(kZBSharePlatformSina, false, header->data());
        break;
    case ZBShareNetworkManager::kQQWeiboUploadPic:
        // The key is a bare address, so a leftover entry could be matched to a later request
        // placed at the same address. A failed upload ends the whole share; the text is not posted
        // alone.
        pendingQQWeiboContents_.erase(header.get());
        [[fallthrough]];
    case ZBShareNetworkManager::kQQWeiboShare:
    case ZBShareNetworkManager::kQQWeiboOther:
        report(kZBSharePlatformTencent, false, header->data());
        break;
    default:
        break;
    }
}
