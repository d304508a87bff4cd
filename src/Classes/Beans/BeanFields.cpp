/*
 * Reads single fields of a JSON object without throwing over a missing key or an unexpected kind.
 * Both readers go through find, which treats a JSON null like an absent key, so they fall back to
 * "" and false. Arrays and objects read as false in flag.
 */
#include "Classes/Beans/BeanFields.h"

#include "Platform/Foundation/TextUtil.h"

namespace beanfields {

const nlohmann::ordered_json* find(const nlohmann::ordered_json& dict, std::string_view key) {
    // Comes first because find on an array or a plain value has no keys to search.
    if (!dict.is_object()) return nullptr;
    auto it = dict.find(key);
    if (it == dict.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string text(const nlohmann::ordered_json& dict, std::string_view key) {
    const auto* v = find(dict, key);
    return v ? tarvel::text::jsonText(*v) : std::string();
}

bool flag(const nlohmann::ordered_json& dict, std::string_view key) {
    const auto* v = find(dict, key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number_integer()) return v->get<long long>() != 0;
    if (v->is_number_unsigned()) return v->get<unsigned long long>() != 0;
    if (v->is_number_float()) return v->get<double>() != 0;
    if (v->is_string()) return tarvel::text::boolValue(v->get_ref<const std::string&>());
    return false;
}

} // namespace beanfields
