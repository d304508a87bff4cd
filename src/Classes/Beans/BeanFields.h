#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// How every bean reads a field of the forum's JSON objects.
namespace beanfields {

// The value as text ("12" for 12); "" when the key is missing or the object is none.
std::string text(const nlohmann::ordered_json& dict, std::string_view key);
// text(), under the name the bean readers use for both kinds of dictionary.
inline std::string field(const nlohmann::ordered_json& dict, std::string_view key) {
    return text(dict, key);
}

// Reads the fields of a dictionary that is used up (a reply element just parsed): text values are moved out, not
// copied, and each lookup starts after the previous hit, so fields read in about the order they were sent cost
// one comparison each. Answers as text(), flag() and find() do.
class FieldReader {
public:
    explicit FieldReader(nlohmann::ordered_json& dict) : dict_(dict) {}
    std::string text(std::string_view key);
    bool flag(std::string_view key);
    const nlohmann::ordered_json* find(std::string_view key);

private:
    nlohmann::ordered_json* at(std::string_view key);
    nlohmann::ordered_json& dict_;
    size_t next_ = 0;
};
inline std::string field(FieldReader& reader, std::string_view key) {
    return reader.text(key);
}
inline bool flag(FieldReader& reader, std::string_view key) {
    return reader.flag(key);
}
inline const nlohmann::ordered_json* find(FieldReader& reader, std::string_view key) {
    return reader.find(key);
}
// The flag reading: a non-zero number, true, or a text that reads as yes ("1", "true"); false otherwise.
bool flag(const nlohmann::ordered_json& dict, std::string_view key);
// The value under key when it is present (not null); else nullptr.
const nlohmann::ordered_json* find(const nlohmann::ordered_json& dict, std::string_view key);

} // namespace beanfields
