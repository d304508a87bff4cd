// The share kit's address helpers: parameter lookup, fragment splitting, page addresses, the redirect check
// against look-alikes, and which service addresses the settings may name.
#include "Classes/ZBShareKit/Base/ZBShareUtils.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

TEST(ShareUtilsTest, ParameterLookupTakesTheFirstOccurrenceOnlyWhenItIsProperlyPlaced) {
    struct Case {
        const char* url;
        const char* name;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"x#a=1&bb=2", "bb", "2"},
        {"x#a=1&bb=2", "b", std::nullopt}, // its first occurrence stands inside bb=
        {"x#a=1&bb=2", "a=", "1"},
        {"error_code=21330&x=1", "error_code", "21330"},
        {"https://h/cb?error=access_denied&error_description=%E6%8B%92%E7%BB%9D", "error_description", "拒绝"},
        {"https://h/cb?sub_error_code=1&error_code=2", "error_code", std::nullopt},
        {"https://h/cb", "error_code", std::nullopt},
        {"https://h/cb?e=", "e", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZBShareUtils::getParamValueFromUrl(c.url, c.name), c.value) << c.url << " " << c.name;
}

TEST(ShareUtilsTest, FragmentSplittingKeepsTwoPartPiecesAsTheyStand) {
    EXPECT_EQ(ZBShareUtils::getParamsFromUrl("a=1&b&c=2=3"), Json({{"a", "1"}, {"c", "2"}}));
    EXPECT_EQ(ZBShareUtils::getParamsFromUrl("a=1&a=2&n=%E5%90%8D"), Json({{"a", "2"}, {"n", "%E5%90%8D"}}));
    EXPECT_EQ(ZBShareUtils::getParamsFromUrl(""), Json::object());
    EXPECT_EQ(ZBShareUtils::getParamsFromUrl("k="), Json({{"k", ""}}));
}

TEST(ShareUtilsTest, AddressesAreBuiltWithEveryReservedCharacterEscaped) {
    EXPECT_EQ(ZBShareUtils::serializeURL("https://h/p?x=1", Json{{"v", "a b&c"}}, "GET"),
              "https://h/p?x=1&v=a%20b%26c");
    EXPECT_EQ(ZBShareUtils::serializeURL("https://h/p", Json{{"a", "!*'();:@&=+$,/?%#[]"}, {"b", "中"}}, "GET"),
              "https://h/p?a=%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D&b=%E4%B8%AD");
    EXPECT_EQ(ZBShareUtils::serializeURL("https://h/p", Json::object(), "GET"), "https://h/p?");
    tarvel::log::setStderr(false);
    tarvel::log::Capture log;
    EXPECT_EQ(ZBShareUtils::serializeURL("https://h/p", Json{{"pic", Json::binary({1, 2})}, {"k", "v"}}, "GET"),
              "https://h/p?k=v");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), "can not use GET to upload a file");
}

TEST(ShareUtilsTest, OnlyTheRedirectAddressItselfCountsAsTheRedirect) {
    const std::string redirect = "https://m.tarvel.example/oauth";
    struct Case {
        const char* address;
        bool redirect;
    };
    const Case cases[] = {
        {"https://m.tarvel.example/oauth#access_token=t", true},
        {"https://m.tarvel.example/oauth?x=1#access_token=t", true},
        {"https://M.TARVEL.EXAMPLE/oauth#access_token=t", true},
        {"https://m.tarvel.example:443/oauth#access_token=t", true},
        {"https://m.tarvel.example.evil.test/oauth#access_token=t", false},
        {"https://m.tarvel.example/oauth.evil#access_token=t", false},
        {"https://m.tarvel.example/oauthx#access_token=t", false},
        {"https://m.tarvel.example/oauth/x#access_token=t", false},
        {"http://m.tarvel.example/oauth#access_token=t", false},
        {"https://m.tarvel.example:8443/oauth#access_token=t", false},
        {"https://evil.test/?r=https://m.tarvel.example/oauth#access_token=t", false},
        {"https://m.tarvel.example@evil.test/oauth#access_token=t", false},
        {"not an address", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZBShareUtils::isRedirectAddress(c.address, redirect), c.redirect) << c.address;
    // A redirect address that is an origin stands for its root path.
    EXPECT_TRUE(ZBShareUtils::isRedirectAddress("http://127.0.0.1:9/#a=1", "http://127.0.0.1:9"));
    EXPECT_FALSE(ZBShareUtils::isRedirectAddress("http://127.0.0.1:9/x#a=1", "http://127.0.0.1:9"));
    EXPECT_EQ(ZBShareUtils::fragmentOf("a#b#c"), "b#c");
    EXPECT_EQ(ZBShareUtils::fragmentOf("a"), std::nullopt);
}

TEST(ShareUtilsTest, ServiceAddressesMustBeHttpsOrLoopback) {
    struct Case {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.weibo.example", true}, {"http://127.0.0.1:8600", true},
        {"http://localhost:1", true},        {"http://127.9.9.9", true},
        {"http://api.weibo.example", false}, {"http://127.0.0.1.evil.test", false},
        {"ftp://127.0.0.1", false},          {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZBShareSettings::isAllowedAddress(c.address), c.allowed) << c.address;

    tarvel::log::setStderr(false);
    auto& settings = tarvel::Settings::shared();
    const Json before = settings.all();
    settings.set("sinaWeibo", Json{{"authorizeHost", "https://a.example/"}, {"apiHost", "http://api.example"}});
    settings.set("qqWeibo", Json{{"authorizeHost", "http://127.0.0.1:5"}, {"apiHost", "http://127.0.0.1:5"}});
    EXPECT_EQ(ZBShareSettings::authorizePage(ZBShareSettings::kSina), "https://a.example/2/oauth2/authorize");
    EXPECT_EQ(ZBShareSettings::sinaOAuth2Base(), "https://a.example/2/oauth2/");
    tarvel::log::Capture log;
    EXPECT_EQ(ZBShareSettings::apiBase(ZBShareSettings::kSina), std::nullopt);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(ZBShareSettings::authorizePage(ZBShareSettings::kTencent),
              "http://127.0.0.1:5/cgi-bin/oauth2/authorize/ios");
    EXPECT_EQ(ZBShareSettings::apiBase(ZBShareSettings::kTencent), "http://127.0.0.1:5/api/");
    settings.clear();
    for (auto it = before.begin(); it != before.end(); ++it)
        settings.set(it.key(), it.value());
}

} // namespace
