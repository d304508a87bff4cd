#pragma once

#include "Classes/ZBShareKit/Base/ZBShareAuthData.h"

// The Sina Weibo authorization record (platform code 0).
class SinaWeiboData : public ZBShareAuthData {
public:
    static constexpr const char* kCacheKey = "ZBSHARE_AUTH_DATA_SINAWEIBO";
    static constexpr const char* kPlatformName = "新浪微博";

    // The one record of the run, loaded from the defaults on first use.
    static std::shared_ptr<SinaWeiboData> sharedInstance();
    static void resetSharedInstanceForTests();

    // init: key and name, then loadData.
    static std::shared_ptr<SinaWeiboData> init();
    static std::shared_ptr<SinaWeiboData> initWithDict(const Dict& dict);

    bool tokenExpired() const override;
    // Clears access_token, authTime and uid; expires_in and remind_in stay.
    void logout() override;

    const Field& access_token() const { return access_token_; }
    void setAccess_token(Field v) { access_token_ = std::move(v); }
    const Field& expires_in() const { return expires_in_; }
    void setExpires_in(Field v) { expires_in_ = std::move(v); }
    const Field& remind_in() const { return remind_in_; }
    void setRemind_in(Field v) { remind_in_ = std::move(v); }
    const Field& uid() const { return uid_; }
    void setUid(Field v) { uid_ = std::move(v); }
    const Field& authTime() const { return authTime_; }
    void setAuthTime(Field v) { authTime_ = std::move(v); }

protected:
    SinaWeiboData();
    std::vector<std::pair<const char*, Field*>> fields() override;

private:
    Field access_token_, expires_in_, remind_in_, uid_, authTime_;
};
