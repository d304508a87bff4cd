/*
 * Declares the Tencent login record: optional text fields with plain accessors, handed to the base
 * class by name through fields(). The setters change memory only; storing is a separate step, as
 * logout shows.
 */
#pragma once

#include "Classes/ZBShareKit/Base/ZBShareAuthData.h"

// The Tencent Weibo authorization record (platform code 1).
class QQWeiboData : public ZBShareAuthData {
public:
    static constexpr const char* kCacheKey = "ZBSHARE_AUTH_DATA_QQWEIBO";
    // Shown to the member, and also what presentAuthorization compares to choose the login page,
    // so it must stay distinct from the Sina name.
    static constexpr const char* kPlatformName = "腾讯微博";

    // The record shared by the screens; a logout through it is seen by each of them. init() makes
    // a separate object instead.
    static std::shared_ptr<QQWeiboData> sharedInstance();
    static void resetSharedInstanceForTests();

    static std::shared_ptr<QQWeiboData> init();
    // Loads the stored record first and then applies the dictionary on top.
    static std::shared_ptr<QQWeiboData> initWithDict(const Dict& dict);

    // Also YES without an openid.
    bool tokenExpired() const override;
    // Clears access_token, openid, authTime and refresh_token; the other fields stay.
    void logout() override;

    const Field& access_token() const { return access_token_; }
    void setAccess_token(Field v) { access_token_ = std::move(v); }
    const Field& expires_in() const { return expires_in_; }
    void setExpires_in(Field v) { expires_in_ = std::move(v); }
    const Field& openid() const { return openid_; }
    void setOpenid(Field v) { openid_ = std::move(v); }
    const Field& openkey() const { return openkey_; }
    void setOpenkey(Field v) { openkey_ = std::move(v); }
    const Field& refresh_token() const { return refresh_token_; }
    void setRefresh_token(Field v) { refresh_token_ = std::move(v); }
    const Field& name() const { return name_; }
    void setName(Field v) { name_ = std::move(v); }
    const Field& nick() const { return nick_; }
    void setNick(Field v) { nick_ = std::move(v); }
    const Field& authTime() const { return authTime_; }
    void setAuthTime(Field v) { authTime_ = std::move(v); }

protected:
    // Protected so that records are made through init(), which also loads them.
    QQWeiboData();
    // The pointers lead into this object, so they must not outlive it. A field missing from the
    // list is not visible to code that works through it.
    std::vector<std::pair<const char*, Field*>> fields() override;

private:
    Field access_token_, expires_in_, openid_, openkey_, refresh_token_, name_, nick_, authTime_;
};
