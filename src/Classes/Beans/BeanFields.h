#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How every bean reads a field of the forum's JSON objects.
namespace beanfields {

// The value as text ("12" for 12); "" when the key is missing or the object is none.
std::string text(const nlohmann::ordered_json& dict, std::string_view key);
// text(), under the name the bean readers use for both kinds of dictionary.
inline std::string field(const nlohmann::ordered_json& dict, std::string_view key) {
    return text(dict, key);
}

// The fields of one reply element as the reply reader met them, read by the beans straight from the reply: each
// key once (a repeated key keeps its first place and takes the last value, as a JSON tree does), texts and
// integers as views into the reader's buffer (valid while it reads that reply), anything else as a JSON value.
// Each lookup starts after the previous hit, so fields read in about the order they were sent cost one comparison
// each. Answers as text(), flag() and find() of a dictionary do.
class ElementFields {
public:
    enum class Kind { Text, Integer, Json };
    void clear() { used_ = next_ = 0; }
    // A text (Kind::Text) or a canonical integer's digits (Kind::Integer).
    void set(std::string_view key, Kind kind, std::string_view text);
    // Any other value (Kind::Json).
    void setJson(std::string_view key, nlohmann::ordered_json&& json);
    std::string text(std::string_view key);
    bool flag(std::string_view key);
    const nlohmann::ordered_json* find(std::string_view key);
    // The element as a JSON object, for beans that read only a dictionary.
    nlohmann::ordered_json toJson() const;

private:
    struct Entry {
        std::string_view key;
        uint32_t tag = 0; // keyTag(key): most keys of an element differ in it, so few are compared in full
        Kind kind = Kind::Json;
        std::string_view text;
        nlohmann::ordered_json json;
    };
    Entry* at(std::string_view key);
    Entry& entryFor(std::string_view key);
    static uint32_t keyTag(std::string_view key) {
        return key.empty() ? 0
                           : uint32_t(key.size()) | uint32_t(uint8_t(key.front())) << 8 |
                                 uint32_t(uint8_t(key.back())) << 16 | uint32_t(uint8_t(key[key.size() / 2])) << 24;
    }
    static nlohmann::ordered_json valueOf(const Entry& entry);
    // Entries past used_ are room kept from earlier elements.
    std::vector<Entry> entries_;
    size_t used_ = 0;
    size_t next_ = 0;
};
inline std::string field(ElementFields& fields, std::string_view key) {
    return fields.text(key);
}
inline bool flag(ElementFields& fields, std::string_view key) {
    return fields.flag(key);
}
inline const nlohmann::ordered_json* find(ElementFields& fields, std::string_view key) {
    return fields.find(key);
}
// The flag reading: a non-zero number, true, or a text that reads as yes ("1", "true"); false otherwise.
bool flag(const nlohmann::ordered_json& dict, std::string_view key);
// The value under key when it is present (not null); else nullptr.
const nlohmann::ordered_json* find(const nlohmann::ordered_json& dict, std::string_view key);

} // namespace beanfields
