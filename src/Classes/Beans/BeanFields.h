#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// How every bean reads a field of the forum's JSON objects.
namespace beanfields {

// The value as text ("12" for 12); "" when the key is missing or the object is none.
std::string text(const nlohmann::ordered_json& dict, std::string_view key);
// The flag reading: a non-zero number, true, or a text that reads as yes ("1", "true"); false otherwise.
bool flag(const nlohmann::ordered_json& dict, std::string_view key);
// The value under key when it is present (not null); else nullptr.
const nlohmann::ordered_json* find(const nlohmann::ordered_json& dict, std::string_view key);

} // namespace beanfields
