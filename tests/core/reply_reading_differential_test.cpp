// The reply reader against the reading it replaced (nlohmann's SAX events into a JSON value per element, then the
// beans' dictionary reading), over every fuzz seed and cuts of it: the same beans and the same refusals.

#include "BuildPaths.h"
#include "Classes/Beans/Forum.h"
#include "Classes/Beans/Message.h"
#include "Classes/Beans/Post.h"
#include "Classes/Beans/PostImage.h"
#include "Classes/Beans/Talk.h"
#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/ReplyReading.h"
#include "Platform/Foundation/TextUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <type_traits>
#include <vector>

using nlohmann::ordered_json;

namespace {

constexpr int kMaxDepth = 128;

// Builds a JSON value from parse events, as the parser's own tree builder does (a repeated key keeps its first
// place and takes the last value).
class TreeBuilder {
public:
    void begin(ordered_json& root) { stack_.assign(1, &root); }
    bool building() const { return !stack_.empty(); }
    void key(std::string& name) { slot_ = &(*stack_.back())[std::move(name)]; }
    ordered_json* add(ordered_json&& value) {
        ordered_json& container = *stack_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }
    void open(ordered_json&& container) { stack_.push_back(add(std::move(container))); }
    void close() { stack_.pop_back(); }

private:
    std::vector<ordered_json*> stack_;
    ordered_json* slot_ = nullptr;
};

// Reads a list reply (an array whose object elements become beans) or a post page (an object whose "posts" array
// does) straight from the parser's events: each element is built on its own and handed to `take` as soon as it
// is complete, never a tree of the whole reply, and the nesting depth is counted on the way. The other fields
// of a post page are kept in `fields`. `take` may use the element up (move its values out). Parsing stops at the first
// sign that the reply has the wrong shape.
template <class Take> class ReplyReader : public nlohmann::json_sax<ordered_json> {
public:
    enum class Shape { List, Page };
    ReplyReader(Shape shape, Take take) : shape_(shape), take_(std::move(take)) {}

    // Whether the text was a whole reply of the expected shape.
    bool read(const std::string& text) {
        return ordered_json::sax_parse(text, this, nlohmann::json::input_format_t::json, true, false) && good_;
    }
    ordered_json fields;
    // A page whose "posts" is null (or missing) has no posts; the elements taken before a repeated "posts" are
    // to be dropped (the last one counts).
    std::function<void()> restart;

    bool null() override { return scalar(nullptr); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
    bool string(string_t& v) override { return scalar(std::move(v)); }
    bool binary(binary_t&) override { return fail(); }
    bool start_object(std::size_t) override { return start(true); }
    bool start_array(std::size_t) override { return start(false); }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }
    bool key(string_t& name) override {
        const Kind kind = open_.back();
        if (kind == Kind::Fields && open_.size() == 1 && name == "posts") {
            postsNext_ = true;
        } else if (kind == Kind::Element) {
            element_.key(name);
        } else if (kind == Kind::Fields) {
            top_.key(name);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return fail(); }

private:
    // What each open object or array is: the page's own fields, the array of elements, an element (or a value
    // inside one) being built, or something skipped (a list entry that is no object).
    enum class Kind { Fields, Elements, Element, Skipped };

    bool fail() {
        good_ = false;
        return false;
    }

    template <class V> bool scalar(V&& v) {
        if (open_.empty()) return fail(); // a bare number or text is no reply
        if (postsNext_) {
            postsNext_ = false;
            if (!std::is_same_v<std::decay_t<V>, std::nullptr_t>) return fail(); // "posts" is neither list nor null
            if (restart) restart();
            return true;
        }
        if (open_.back() == Kind::Element)
            element_.add(ordered_json(std::forward<V>(v)));
        else if (open_.back() == Kind::Fields)
            top_.add(ordered_json(std::forward<V>(v)));
        return true;
    }

    bool start(bool object) {
        if (open_.size() + 1 > size_t(kMaxDepth)) return fail();
        if (open_.empty()) {
            if (object != (shape_ == Shape::Page)) return fail();
            if (object) {
                fields = ordered_json::object();
                top_.begin(fields);
            }
            open_.push_back(object ? Kind::Fields : Kind::Elements);
            return true;
        }
        if (postsNext_) {
            postsNext_ = false;
            if (object) return fail();
            if (restart) restart();
            open_.push_back(Kind::Elements);
            return true;
        }
        switch (open_.back()) {
        case Kind::Elements:
            if (object) {
                // One element at a time: the last one's room (its field list) is used again.
                if (value_.is_object())
                    value_.get_ref<ordered_json::object_t&>().clear();
                else
                    value_ = ordered_json::object();
                element_.begin(value_);
                open_.push_back(Kind::Element);
            } else {
                open_.push_back(Kind::Skipped);
            }
            return true;
        case Kind::Element:
            element_.open(object ? ordered_json::object() : ordered_json::array());
            open_.push_back(Kind::Element);
            return true;
        case Kind::Fields:
            top_.open(object ? ordered_json::object() : ordered_json::array());
            open_.push_back(Kind::Fields);
            return true;
        case Kind::Skipped:
            open_.push_back(Kind::Skipped);
            return true;
        }
        return true;
    }

    bool end() {
        const Kind kind = open_.back();
        open_.pop_back();
        if (kind == Kind::Element) {
            element_.close();
            if (!element_.building()) take_(value_);
        } else if (kind == Kind::Fields) {
            top_.close();
        }
        return true;
    }

    Shape shape_;
    Take take_;
    bool good_ = true;
    bool postsNext_ = false;
    std::vector<Kind> open_;
    TreeBuilder top_, element_;
    ordered_json value_;
};

// The beans of a list reply's object elements, read as the text is parsed; nothing when it is no JSON array (or
// nests too deep).
template <class Bean> std::optional<std::vector<std::shared_ptr<Bean>>> readList(const std::string& text) {
    std::vector<std::shared_ptr<Bean>> beans;
    auto take = [&](ordered_json& element) { beans.push_back(Bean::initWithDict(std::move(element))); };
    ReplyReader<decltype(take)> reader(ReplyReader<decltype(take)>::Shape::List, take);
    if (!reader.read(text)) return std::nullopt;
    return beans;
}

// The old reading of a whole reply (a NUL byte refused, as every JSON entry point now does).
template <class Bean> std::optional<std::vector<std::string>> oldList(const std::string& text) {
    std::vector<std::string> beans;
    auto take = [&](ordered_json& element) { beans.push_back(Bean::initWithDict(element)->toJSON().dump()); };
    ReplyReader<decltype(take)> reader(ReplyReader<decltype(take)>::Shape::List, take);
    if (text.find('\0') != std::string::npos || !reader.read(text)) return std::nullopt;
    return beans;
}

std::optional<std::vector<std::string>> oldPage(const std::string& text) {
    std::vector<std::string> beans;
    auto take = [&](ordered_json& element) { beans.push_back(Post::initWithDict(element)->toJSON().dump()); };
    ReplyReader<decltype(take)> reader(ReplyReader<decltype(take)>::Shape::Page, take);
    reader.restart = [&] { beans.clear(); };
    if (text.find('\0') != std::string::npos || !reader.read(text)) return std::nullopt;
    beans.push_back("total " + tarvel::text::jsonTextAt(reader.fields, "total"));
    return beans;
}

template <class Bean> std::optional<std::vector<std::string>> newList(const std::string& text) {
    auto beans = replyreading::readList<Bean>(text);
    if (!beans) return std::nullopt;
    std::vector<std::string> dumps;
    for (const auto& b : *beans)
        dumps.push_back(b->toJSON().dump());
    return dumps;
}

std::optional<std::vector<std::string>> newPage(const std::string& text) {
    auto page = replyreading::readPostPage(text);
    if (!page) return std::nullopt;
    std::vector<std::string> dumps;
    for (const auto& p : page->posts)
        dumps.push_back(p->toJSON().dump());
    dumps.push_back("total " + page->total);
    return dumps;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every seed as it is, without its first byte (the filter target's login byte), cut at a dozen places, with a
// NUL and garbage after it, and behind a byte order mark.
std::vector<std::string> textsOf(const std::string& seed) {
    std::vector<std::string> texts{seed, "\xEF\xBB\xBF" + seed, seed + std::string("\0x", 2), seed + " x"};
    if (!seed.empty()) texts.push_back(seed.substr(1));
    for (size_t k = 1; k < 12 && seed.size() > 12; ++k)
        texts.push_back(seed.substr(0, seed.size() * k / 12));
    return texts;
}

TEST(ReplyReading, ReadsAsTheOldReadingDidOverTheFuzzSeeds) {
    const std::filesystem::path corpora = std::filesystem::path(TARVEL_SOURCE_DIR) / "fuzz" / "corpus";
    size_t texts = 0, accepted = 0;
    for (const auto& folder : std::filesystem::directory_iterator(corpora)) {
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            for (const std::string& text : textsOf(readFile(file.path()))) {
                SCOPED_TRACE(file.path().string() + " (" + std::to_string(text.size()) +
                             " bytes): " + text.substr(0, 200));
                ++texts;
                const auto page = newPage(text);
                EXPECT_EQ(page, oldPage(text));
                const auto threads = newList<Thread>(text);
                EXPECT_EQ(threads, oldList<Thread>(text));
                EXPECT_EQ(newList<Forum>(text), oldList<Forum>(text));
                EXPECT_EQ(newList<PostImage>(text), oldList<PostImage>(text));
                EXPECT_EQ(newList<Talk>(text), oldList<Talk>(text));
                EXPECT_EQ(newList<Message>(text), oldList<Message>(text));
                accepted += page.has_value() + threads.has_value();
            }
        }
    }
    // The seeds hold pages and lists the readers take, not only refusals.
    EXPECT_GT(texts, 5000u);
    EXPECT_GT(accepted, 200u);
}

// Edge cases the seeds may not hold: numbers, atoms, escapes, repeated keys, depth at the limit.
TEST(ReplyReading, ReadsAsTheOldReadingDidOverTheEdgeCases) {
    // One doubtful value per element, so that one refusal never hides another.
    const std::vector<std::string> values = {
        "-0",
        "01",
        "-01",
        "12345678901234567890",
        "18446744073709551615",
        "-9223372036854775808",
        "999999999999999999",
        "1e400",
        "0.0",
        "-5",
        "1.5e3",
        "1E2",
        "-",
        "1.",
        ".5",
        "tru",
        "nul",
        "1x",
        "truex",
        "true",
        "false",
        "null",
        R"("x")",
        R"("true")",
        R"("\u00e9\ud83d\ude00\"")",
        R"("\ud800")",
        R"("\udc00\ud800")",
        R"("a\u0000b")",
        R"("\x")",
        "\"a\x01\"",
        "\"\xff\"",
        "\"\xc0\xaf\"",
        R"({"b":[1,2]})",
        "[1]",
        "[1,]",
        R"({"a":1,})",
        "[{\"isvote\":1},2,{\"isvote\":\"1\"}]",
    };
    std::vector<std::string> elements;
    for (const std::string& value : values)
        for (const char* key : {"tid", "digest", "options", "message", "pid", "first"})
            elements.push_back(std::string("{\"") + key + "\":" + value + "}");
    elements.push_back(R"({"tid":"1","tid":"2","subject":"s","tid":3})");
    elements.push_back(R"({"a" 1})");
    elements.push_back(R"({"a":1 "b":2})");
    for (const std::string& element : elements) {
        for (const std::string& text : {"[" + element + "]", R"({"total":3,"posts":[)" + element + "]}",
                                        R"({"posts":[)" + element + R"(],"total":)" + element + "}"}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(newPage(text), oldPage(text));
            EXPECT_EQ(newList<Thread>(text), oldList<Thread>(text));
            EXPECT_EQ(newList<Forum>(text), oldList<Forum>(text));
        }
    }
    const std::string deep127 = std::string(127, '[') + std::string(127, ']');
    for (const std::string& text :
         {"[" + deep127 + "]", "[[" + deep127 + "]]", R"([{"a":)" + deep127 + "}]", R"([{"a":[)" + deep127 + "]}]",
          R"({"posts":[)" + deep127 + "]}", R"({"x":)" + deep127 + "}", R"({"x":[)" + deep127 + "]}",
          std::string("\xEF\xBB[]")}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(newPage(text), oldPage(text));
        EXPECT_EQ(newList<Thread>(text), oldList<Thread>(text));
    }
}

} // namespace
