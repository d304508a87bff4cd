#include "Platform/Foundation/JsonParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string nested(size_t levels, const std::string& inside = "1") {
    return std::string(levels, '[') + inside + std::string(levels, ']');
}

TEST(JsonParseTest, DepthIsCountedOutsideStringsAndStopsPastTheLimit) {
    struct Case {
        std::string text;
        size_t depth;
    };
    const std::vector<Case> cases = {
        {"1", 0},
        {"{}", 1},
        {R"({"a":[1,{"b":[]}]})", 4},
        {R"({"a":"[[[[[[[[[[", "b":[1]})", 2},      // brackets in a string do not count
        {R"({"a":"\"[[[[", "b":"\\", "c":[[1]]})", 3}, // nor after an escaped quote or backslash
        {"]]]][[", 2},                                 // stray closers never go below nothing
        {nested(128), 128},
        {nested(1000000), 129},                        // stops at the first level past the limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(tarvel::jsonNestingDepth(c.text), c.depth);
    }
}

TEST(JsonParseTest, ParseRefusesTooDeepAndBadTextWithAReason) {
    std::string why;
    auto ok = tarvel::parseJson(nested(128), &why);
    EXPECT_FALSE(ok.is_discarded());
    EXPECT_TRUE(why.empty());

    // The push line cap allows ~32,000 levels; a parse of that must not recurse or crash.
    for (const std::string& deep : {nested(129), nested(40000), "{\"a\":" + nested(30000) + "}"}) {
        why.clear();
        EXPECT_TRUE(tarvel::parseJson(deep, &why).is_discarded());
        EXPECT_EQ(why, "nested more than 128 levels deep");
    }
    why.clear();
    EXPECT_TRUE(tarvel::parseJson<nlohmann::json>("{\"a\":", &why).is_discarded());
    EXPECT_NE(why.find("parse error"), std::string::npos) << why;
    EXPECT_TRUE(tarvel::parseJson(nested(10), nullptr, 9).is_discarded()); // a caller's own limit
}

// A NUL byte ends no JSON text (nlohmann's lexer alone would stop there and read what came before it): anywhere
// outside a string it is garbage like any other, and inside one it would have to be escaped.
TEST(JsonParseTest, ParseRefusesANulByteAnywhere) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"123\0"s, "a NUL byte at offset 3"},
        {R"([{"a":1}])"s + "\0 garbage"s, "a NUL byte at offset 9"},
        {R"({"uid":"3","session_key":"k"})"s + "\0garbage"s, "a NUL byte at offset 29"},
        {"\0[1]"s, "a NUL byte at offset 0"},
        {"[1,\0 2]"s, "a NUL byte at offset 3"},
        {R"(["a)"s + "\0"s + R"(b"])"s, "a NUL byte at offset 3"},
    };
    for (const auto& [text, reason] : refused) {
        std::string why;
        EXPECT_TRUE(tarvel::parseJson(text, &why).is_discarded()) << reason;
        EXPECT_EQ(why, reason);
        EXPECT_TRUE(tarvel::parseJson<nlohmann::json>(text).is_discarded()) << reason;
    }
    // An escaped NUL is an ordinary character of a string.
    auto escaped = tarvel::parseJson(R"(["a\u0000b"])");
    ASSERT_TRUE(escaped.is_array());
    EXPECT_EQ(escaped[0].get<std::string>(), "a\0b"s);
}

TEST(JsonParseTest, ValueDepthIsFoundWithoutRecursion) {
    nlohmann::ordered_json v = 1;
    EXPECT_EQ(tarvel::jsonValueDepth(v), 0u);
    for (int i = 0; i < 200000; ++i) // made in code, deeper than any text would be allowed
        v = nlohmann::ordered_json::array({std::move(v)});
    EXPECT_EQ(tarvel::jsonValueDepth(v), tarvel::kMaxJsonDepth + 1);
    EXPECT_EQ(tarvel::jsonValueDepth(nlohmann::ordered_json::parse(R"({"a":[1,{"b":{}}],"c":[]})")), 4u);
}

} // namespace
