/*
 * Keeps the login state under its own cache key, reading it at creation and writing it back at
 * logout. init and initWithDict build separate records; only sharedInstance fills the shared slot.
 */
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboData.h"

namespace {
std::shared_ptr<SinaWeiboData>& shared() {
    static std::shared_ptr<SinaWeiboData> instance;
    return instance;
}
} // namespace

SinaWeiboData::SinaWeiboData() {
    setCacheKey(kCacheKey);
    setPlatformName(kPlatformName);
}

std::shared_ptr<SinaWeiboData> SinaWeiboData::init() {
    // The constructor is protected, so make_shared cannot call it; this local derived type can.
    struct Made : SinaWeiboData {};
    std::shared_ptr<SinaWeiboData> record = std::make_shared<Made>();
    record->loadData();
    return record;
}

std::shared_ptr<SinaWeiboData> SinaWeiboData::initWithDict(const Dict& dict) {
    auto record = init();
    record->fillDataWithDict(dict);
    return record;
}

std::shared_ptr<SinaWeiboData> SinaWeiboData::sharedInstance() {
    if (!shared()) shared() = init();
    return shared();
}

void SinaWeiboData::resetSharedInstanceForTests() {
    shared().reset();
}

// The pointers lead into this record and are valid only while it lives.
std::vector<std::pair<const char*, ZBShareAuthData::Field*>> SinaWeiboData::fields() {
    return {{"access_token", &access_token_},
            {"expires_in", &expires_in_},
            {"remind_in", &remind_in_},
            {"uid", &uid_},
            {"authTime", &authTime_}};
}

bool SinaWeiboData::tokenExpired() const {
    return expiredAt(access_token_, authTime_, expires_in_, now());
}

void SinaWeiboData::logout() {
    access_token_.reset();
    authTime_.reset();
    uid_.reset();
    // Must follow the resets, so that the cleared fields are what gets saved.
    saveData();
}
