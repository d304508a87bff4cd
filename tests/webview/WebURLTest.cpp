/*
 * Checks the URL code at two levels. parseLenient takes references as they stand in a page and
 * repairs them, and resolve then combines the result with an absolute base, while
 * NSURL::URLWithString refuses text that is not already well formed. The tables pair an input with
 * its expected text, and the input is printed on failure so that the failing row can be found.
 */
#include "Platform/UI/web/WebURL.h"
#include "Platform/UI/UIWebView.h"

#include <gtest/gtest.h>

namespace {

using tarvel::web::parseLenient;
using tarvel::web::parseURL;
using tarvel::web::resolve;

TEST(WebURLTest, ReferencesResolveAgainstThePageAddress) {
    const auto base = *parseURL("http://a.example/b/c/d;p?q#f");
    // With this base the directory is /b/c/, so "../../../g" climbs one level more than there is
    // and the extra step is dropped at the root. "?y" keeps the path d;p and replaces the query,
    // while an empty reference keeps the query and loses only the fragment.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"g", "http://a.example/b/c/g"},
        {"./g", "http://a.example/b/c/g"},
        {"g/", "http://a.example/b/c/g/"},
        {"/g", "http://a.example/g"},
        {"//other.example/x", "http://other.example/x"},
        {"?y", "http://a.example/b/c/d;p?y"},
        {"#s", "http://a.example/b/c/d;p?q#s"},
        {"", "http://a.example/b/c/d;p?q"},
        {"../g", "http://a.example/b/g"},
        {"../../../g", "http://a.example/g"},
        {"g?y#s", "http://a.example/b/c/g?y#s"},
        {"HTTPS://B.Example:8443", "https://b.example:8443/"},
        {"mailto:x@y", "mailto:x@y"},
    };
    for (const auto& [ref, expected] : cases) {
        auto parsed = parseLenient(ref);
        ASSERT_TRUE(parsed) << ref;
        EXPECT_EQ(resolve(base, *parsed).toString(), expected) << ref;
    }
}

TEST(WebURLTest, PageReferencesAreEscapedTheWayBrowsersTakeThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  /a b  ", "/a%20b"},       {"/论坛?k=v", "/%E8%AE%BA%E5%9D%9B?k=v"},
        {"/x?a=100%", "/x?a=100%25"}, {"/x#a#b", "/x#a%23b"},
        {"/a\n/b", "/a/b"},
    };
    for (const auto& [ref, expected] : cases) {
        auto parsed = parseLenient(ref);
        ASSERT_TRUE(parsed) << ref;
        EXPECT_EQ(parsed->toString(), expected) << ref;
    }
}

TEST(WebURLTest, NSURLReadsItsPartsAndRefusesMalformedText) {
    auto url = NSURL::URLWithString("https://user@Host.Example:8080/p/q?x=1&y=#frag=1&b");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "host.example");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/p/q");
    EXPECT_EQ(url->query(), "x=1&y=");
    EXPECT_EQ(url->fragment(), "frag=1&b");
    // A missing fragment and an empty one are kept apart: no "#" gives nullopt, a bare "#" gives
    // an empty string.
    EXPECT_EQ(NSURL::URLWithString("http://h/")->fragment(), std::nullopt);
    EXPECT_EQ(NSURL::URLWithString("http://h/#")->fragment(), "");

    auto relative = NSURL::URLWithString("../c?d", NSURL::URLWithString("http://h/a/b/"));
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->absoluteString(), "http://h/a/c?d");

    // Spaces, a stray percent sign, a second "#" and Chinese characters are escaped by
    // parseLenient but refused here.
    for (const std::string bad : {"", " http://h/", "http://h/a b", "http://h/\x01", "http://h/%4", "http://h:port/",
                                  "http://h:70000/", "1http://h/", "http://h/#a#b", "http://[::1/", "http://h/论坛"})
        EXPECT_FALSE(NSURL::URLWithString(bad)) << bad;
}

} // namespace
