#include "Classes/SystemManagers/ReplyReading.h"

#include "Classes/Beans/BeanFields.h"
#include "Classes/Beans/Forum.h"
#include "Classes/Beans/Message.h"
#include "Classes/Beans/Post.h"
#include "Classes/Beans/PostImage.h"
#include "Classes/Beans/Talk.h"
#include "Classes/Beans/Thread.h"
#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/TextUtil.h"

#include <simdjson.h>

#include <string_view>

using nlohmann::ordered_json;
namespace od = simdjson::ondemand;

namespace replyreading {
namespace {

using Kind = beanfields::ElementFields::Kind;

// The forum's replies nest a few levels at most. Far deeper nesting is no reply of the forum's, and copying or
// printing such a value would recurse once per level and could run out of stack.
constexpr int kMaxDepth = int(tarvel::kMaxJsonDepth);

// A reply past this size is read by a parser and buffer of its own, let go afterwards, so that one huge reply
// does not leave its buffers (several times its size) with the thread for good.
constexpr size_t kKeptBufferBytes = size_t(1) << 20;

// The reader does not trust simdjson with scalars it passes over unread: each one is checked here as nlohmann's
// parser would read it, so a reply is refused for the same reasons.
std::string_view trimmed(std::string_view token) {
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    return token;
}

// Digits that need no parse: an optional minus, then "0" or a digit run without a leading zero, short enough for
// any 64-bit integer ("-0" is left to the parser, which reads it as 0).
bool isPlainInteger(std::string_view token) {
    size_t i = token.size() > 0 && token[0] == '-' ? 1 : 0;
    const size_t digits = token.size() - i;
    if (digits == 0 || digits > 18) return false;
    if (token[i] == '0') return digits == 1 && i == 0;
    for (; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9') return false;
    return true;
}

// A number or atom (true, false, null) as the JSON value nlohmann makes of it; false when the token is none.
bool scalarValue(std::string_view token, ordered_json& out) {
    token = trimmed(token);
    if (token == "true" || token == "false") {
        out = token == "true";
        return true;
    }
    if (token == "null") {
        out = nullptr;
        return true;
    }
    out = tarvel::parseJson(token);
    return out.is_number();
}

// Any value as a JSON value; `level` is the nesting level it takes when it is an array or an object.
bool valueOf(od::value value, int level, ordered_json& out) {
    od::json_type type;
    if (value.type().get(type)) return false;
    switch (type) {
    case od::json_type::object: {
        if (level > kMaxDepth) return false;
        od::object object;
        if (value.get_object().get(object)) return false;
        out = ordered_json::object();
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || field.unescaped_key().get(key)) return false;
            ordered_json child;
            if (!valueOf(field.value(), level + 1, child)) return false;
            out[std::string(key)] = std::move(child); // a repeated key keeps its place and takes the last value
        }
        return true;
    }
    case od::json_type::array: {
        if (level > kMaxDepth) return false;
        od::array array;
        if (value.get_array().get(array)) return false;
        out = ordered_json::array();
        for (auto element : array) {
            od::value child;
            if (element.get(child)) return false;
            ordered_json made;
            if (!valueOf(child, level + 1, made)) return false;
            out.push_back(std::move(made));
        }
        return true;
    }
    case od::json_type::string: {
        std::string_view text;
        if (value.get_string().get(text)) return false;
        out = std::string(text);
        return true;
    }
    default:
        return scalarValue(value.raw_json_token(), out);
    }
}

// Reads one element's fields; texts and plain integers stay views into the reader's buffers.
bool readFields(od::object object, int level, beanfields::ElementFields& fields) {
    fields.clear();
    for (auto member : object) {
        od::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key)) return false;
        od::value value = field.value();
        od::json_type type;
        if (value.type().get(type)) return false;
        if (type == od::json_type::string) {
            std::string_view text;
            if (value.get_string().get(text)) return false;
            fields.set(key, Kind::Text, text);
        } else if (type == od::json_type::number && isPlainInteger(trimmed(value.raw_json_token()))) {
            fields.set(key, Kind::Integer, trimmed(value.raw_json_token()));
        } else {
            ordered_json made;
            if (!valueOf(value, level + 1, made)) return false;
            fields.setJson(key, std::move(made));
        }
    }
    return true;
}

// The elements of a list (at `level`): each object becomes a bean as soon as it is read; anything else is
// checked and passed over.
template <class Bean> bool readElements(od::array array, int level, Beans<Bean>& beans) {
    beanfields::ElementFields fields;
    for (auto element : array) {
        od::value value;
        od::json_type type;
        if (element.get(value) || value.type().get(type)) return false;
        if (type != od::json_type::object) {
            ordered_json skipped;
            if (!valueOf(value, level + 1, skipped)) return false;
            continue;
        }
        if (level + 1 > kMaxDepth) return false;
        od::object object;
        if (value.get_object().get(object) || !readFields(object, level + 1, fields)) return false;
        if constexpr (requires { Bean::initWithDict(fields); })
            beans.push_back(Bean::initWithDict(fields));
        else
            beans.push_back(Bean::initWithDict(fields.toJson()));
    }
    return true;
}

// The reply in simdjson's padded form, and the parser that reads it: kept per thread for ordinary replies.
class Input {
public:
    explicit Input(const std::string& text) {
        std::string_view body = text;
        // nlohmann passes over a UTF-8 byte order mark at the start; so does the reader.
        if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
        const bool kept = text.size() <= kKeptBufferBytes;
        static thread_local od::parser keptParser;
        static thread_local std::string keptCopy;
        parser_ = kept ? &keptParser : &ownParser_;
        const size_t room = text.capacity() - size_t(body.data() - text.data());
        if (room >= body.size() + simdjson::SIMDJSON_PADDING) {
            padded_ = simdjson::padded_string_view(body.data(), body.size(), room);
        } else {
            std::string& copy = kept ? keptCopy : ownCopy_;
            copy.reserve(body.size() + simdjson::SIMDJSON_PADDING);
            copy.assign(body);
            padded_ = simdjson::padded_string_view(copy.data(), copy.size(), copy.capacity());
        }
    }
    bool open(od::document& doc) { return !parser_->iterate(padded_).get(doc); }

private:
    od::parser ownParser_;
    std::string ownCopy_;
    od::parser* parser_ = nullptr;
    simdjson::padded_string_view padded_;
};

// Whether nothing but blanks follows the document's root value.
bool atEnd(od::document& doc) {
    const char* location = nullptr;
    return doc.current_location().get(location) != simdjson::SUCCESS;
}

} // namespace

template <class Bean> std::optional<Beans<Bean>> readList(const std::string& text) {
    Input input(text);
    od::document doc;
    od::json_type type;
    od::array array;
    if (!input.open(doc) || doc.type().get(type) || type != od::json_type::array || doc.get_array().get(array))
        return std::nullopt;
    Beans<Bean> beans;
    if (!readElements(array, 1, beans) || !atEnd(doc)) return std::nullopt;
    return beans;
}

template std::optional<Beans<Thread>> readList<Thread>(const std::string&);
template std::optional<Beans<Forum>> readList<Forum>(const std::string&);
template std::optional<Beans<PostImage>> readList<PostImage>(const std::string&);
template std::optional<Beans<Talk>> readList<Talk>(const std::string&);
template std::optional<Beans<Message>> readList<Message>(const std::string&);

std::optional<PostPage> readPostPage(const std::string& text) {
    Input input(text);
    od::document doc;
    od::json_type type;
    od::object object;
    if (!input.open(doc) || doc.type().get(type) || type != od::json_type::object || doc.get_object().get(object))
        return std::nullopt;
    PostPage page;
    for (auto member : object) {
        od::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key)) return std::nullopt;
        od::value value = field.value();
        if (key == "posts") {
            // The last "posts" counts; null means none.
            page.posts.clear();
            od::json_type postsType;
            od::array posts;
            if (value.type().get(postsType)) return std::nullopt;
            if (postsType == od::json_type::null) {
                if (trimmed(value.raw_json_token()) != "null") return std::nullopt;
                continue;
            }
            if (postsType != od::json_type::array || value.get_array().get(posts) ||
                !readElements(posts, 2, page.posts))
                return std::nullopt;
            continue;
        }
        ordered_json made;
        if (!valueOf(value, 2, made)) return std::nullopt;
        if (key == "total") page.total = tarvel::text::jsonText(made);
    }
    if (!atEnd(doc)) return std::nullopt;
    return page;
}

} // namespace replyreading
