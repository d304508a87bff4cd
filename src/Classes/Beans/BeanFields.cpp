/*
 * Reads bean fields from two sources, a parsed JSON object and an ElementFields filled through
 * set() and setJson(), and answers alike for both: an absent key and a JSON null give "", false or
 * nullptr. ElementFields keeps its entries in arrival order and finds them through at(), whose
 * cursor moves on a hit. A lookup is therefore a write, and two threads can't share an instance
 * without a lock.
 */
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

namespace {
// The flag reading of a value that is present.
bool flagValue(const nlohmann::ordered_json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<long long>() != 0;
    if (v.is_number_unsigned()) return v.get<unsigned long long>() != 0;
    if (v.is_number_float()) return v.get<double>() != 0;
    if (v.is_string()) return tarvel::text::boolValue(v.get_ref<const std::string&>());
    // Arrays and objects read as false, even when they hold something.
    return false;
}
} // namespace

bool flag(const nlohmann::ordered_json& dict, std::string_view key) {
    const auto* v = find(dict, key);
    return v && flagValue(*v);
}

ElementFields::Entry& ElementFields::entryFor(std::string_view key) {
    const uint32_t tag = keyTag(key);
    for (size_t i = 0; i < used_; ++i)
        if (entries_[i].tag == tag && entries_[i].key == key) return entries_[i];
    // Slots past used_ are taken again before the vector grows. They still carry their last kind,
    // text and json, so both callers overwrite those. Growth can move the entries, which
    // invalidates a pointer find() returned earlier.
    if (used_ == entries_.size()) entries_.emplace_back();
    Entry& entry = entries_[used_++];
    entry.key = key;
    entry.tag = tag;
    return entry;
}

void ElementFields::set(std::string_view key, Kind kind, std::string_view text) {
    Entry& entry = entryFor(key);
    entry.kind = kind;
    entry.text = text;
    if (!entry.json.is_null()) entry.json = nullptr; // room kept from an earlier element
}

void ElementFields::setJson(std::string_view key, nlohmann::ordered_json&& json) {
    Entry& entry = entryFor(key);
    entry.kind = Kind::Json;
    entry.text = {};
    entry.json = std::move(json);
}

ElementFields::Entry* ElementFields::at(std::string_view key) {
    for (size_t k = 0; k < used_; ++k) {
        // With four entries and next_ at 3 the order is 3, 0, 1, 2; a hit at 3 leaves next_ at 4,
        // which the remainder brings back to 0. A miss leaves next_ alone.
        const size_t i = (next_ + k) % used_;
        Entry& entry = entries_[i];
        if (entry.key == key) {
            next_ = i + 1;
            return entry.kind == Kind::Json && entry.json.is_null() ? nullptr : &entry;
        }
    }
    return nullptr;
}

nlohmann::ordered_json ElementFields::valueOf(const Entry& entry) {
    switch (entry.kind) {
    case Kind::Text:
        return std::string(entry.text);
    case Kind::Integer:
        // Parsed as the JSON parser reads the same digits (unsigned unless negative).
        return nlohmann::ordered_json::parse(entry.text);
    case Kind::Json:
        break;
    }
    return entry.json;
}

std::string ElementFields::text(std::string_view key) {
    const Entry* entry = at(key);
    if (!entry) return {};
    if (entry->kind != Kind::Json) return std::string(entry->text);
    return tarvel::text::jsonText(entry->json);
}

bool ElementFields::flag(std::string_view key) {
    const Entry* entry = at(key);
    if (!entry) return false;
    switch (entry->kind) {
    case Kind::Text:
        return tarvel::text::boolValue(entry->text);
    case Kind::Integer:
        return entry->text != "0"; // canonical digits: only "0" is zero
    case Kind::Json:
        break;
    }
    return flagValue(entry->json);
}

const nlohmann::ordered_json* ElementFields::find(std::string_view key) {
    Entry* entry = at(key);
    if (!entry) return nullptr;
    if (entry->kind != Kind::Json) {
        // Rare (a bean asking for a scalar as a value): made a value once, then kept as one.
        entry->json = valueOf(*entry);
        // The kind changes only after valueOf() has run, because valueOf() picks its source by it:
        // marked Json first, the entry would yield its null json and lose the text.
        entry->kind = Kind::Json;
    }
    return &entry->json;
}

// Keys and texts are copied, so the object outlives the reader's buffer; null entries stay in it
// as nulls.
nlohmann::ordered_json ElementFields::toJson() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (size_t i = 0; i < used_; ++i)
        object[std::string(entries_[i].key)] = valueOf(entries_[i]);
    return object;
}

} // namespace beanfields
