#include "Classes/Beans/BeanFields.h"

#include "Platform/Foundation/TextUtil.h"

namespace beanfields {

const nlohmann::ordered_json* find(const nlohmann::ordered_json& dict, std::string_view key) {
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

nlohmann::ordered_json* FieldReader::at(std::string_view key) {
    if (!dict_.is_object()) return nullptr;
    auto& fields = dict_.get_ref<nlohmann::ordered_json::object_t&>();
    const size_t n = fields.size();
    auto it = fields.begin();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (next_ + k) % n;
        auto& entry = *(it + static_cast<std::ptrdiff_t>(i));
        if (entry.first == key) {
            next_ = i + 1;
            return entry.second.is_null() ? nullptr : &entry.second;
        }
    }
    return nullptr;
}

std::string FieldReader::text(std::string_view key) {
    nlohmann::ordered_json* v = at(key);
    if (!v) return {};
    if (v->is_string()) return std::move(v->get_ref<std::string&>());
    return tarvel::text::jsonText(*v);
}

bool FieldReader::flag(std::string_view key) {
    const nlohmann::ordered_json* v = at(key);
    if (!v) return false;
    // The same reading as flag() of a kept dictionary.
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number_integer()) return v->get<long long>() != 0;
    if (v->is_number_unsigned()) return v->get<unsigned long long>() != 0;
    if (v->is_number_float()) return v->get<double>() != 0;
    if (v->is_string()) return tarvel::text::boolValue(v->get_ref<const std::string&>());
    return false;
}

const nlohmann::ordered_json* FieldReader::find(std::string_view key) {
    return at(key);
}

} // namespace beanfields
