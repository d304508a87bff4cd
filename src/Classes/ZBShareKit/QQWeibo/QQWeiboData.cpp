/*
 * Keeps the Tencent login record, with one shared instance that the screens use to tell whether
 * the account is bound. A record is set up with its cache key and platform name first, then
 * loaded, and only then overlaid with values from a dictionary.
 */
#include "Classes/ZBShareKit/QQWeibo/QQWeiboData.h"

namespace {
// The function-local static is created on first use, so it does not depend on the initialisation
// order of other globals.
std::shared_ptr<QQWeiboData>& shared() {
    static std::shared_ptr<QQWeiboData> instance;
    return instance;
}
} // namespace

QQWeiboData::QQWeiboData() {
    setCacheKey(kCacheKey);
    setPlatformName(kPlatformName);
}

std::shared_ptr<QQWeiboData> QQWeiboData::init() {
    // The constructor is protected, so make_shared cannot call it directly; this local subclass
    // can, and adds nothing. Loading waits until the object is complete, when virtual calls reach
    // the overrides of this class.
    struct Made : QQWeiboData {};
    std::shared_ptr<QQWeiboData> record = std::make_shared<Made>();
    record->loadData();
    return record;
}

std::shared_ptr<QQWeiboData> QQWeiboData::initWithDict(const Dict& dict) {
    auto record = init();
    record->fillDataWithDict(dict);
    return record;
}

std::shared_ptr<QQWeiboData> QQWeiboData::sharedInstance() {
    if (!shared()) shared() = init();
    return shared();
}

void QQWeiboData::resetSharedInstanceForTests() {
    // Drops only this reference: holders of the old record keep it, while the next sharedInstance
    // call makes and loads a new one.
    shared().reset();
}

std::vector<std::pair<const char*, ZBShareAuthData::Field*>> QQWeiboData::fields() {
    return {{"access_token", &access_token_},
            {"expires_in", &expires_in_},
            {"openid", &openid_},
            {"openkey", &openkey_},
            {"refresh_token", &refresh_token_},
            {"name", &name_},
            {"nick", &nick_},
            {"authTime", &authTime_}};
}

bool QQWeiboData::tokenExpired() const {
    // A token without an openid is unusable here, so it counts as expired whatever its times say.
    if (!openid_ || openid_->empty()) return true;
    return expiredAt(access_token_, authTime_, expires_in_, now());
}

void QQWeiboData::logout() {
    access_token_.reset();
    openid_.reset();
    authTime_.reset();
    refresh_token_.reset();
    // Saving comes last so that it sees the cleared fields. With openid gone, tokenExpired answers
    // true from now on.
    saveData();
}
