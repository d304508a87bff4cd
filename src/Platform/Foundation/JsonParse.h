#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvel {

// How deeply any JSON this client reads from outside (replies, push payloads, settings, defaults and interface
// files) may nest arrays and objects. Printing or copying a value recurses once per level, so a value parsed
// within this depth can be dumped and copied on any thread's stack.
inline constexpr size_t kMaxJsonDepth = 128;

// The deepest nesting of arrays and objects in a JSON text (brackets inside strings do not count). Counting stops
// at the first level past `limit`, which is then answered, so a hostile text costs no more than its length.
size_t jsonNestingDepth(std::string_view text, size_t limit = kMaxJsonDepth);

// The one way JSON from outside is read: a text nested deeper than maxDepth is refused before it is parsed,
// without recursion, and a text that is not JSON (a NUL byte or anything else after the value included) is
// refused too. A refused text gives a discarded value and, when `error` is given, a short reason for the log. `Json` is nlohmann::json or nlohmann::ordered_json.
template <class Json = nlohmann::ordered_json>
Json parseJson(std::string_view text, std::string* error = nullptr, size_t maxDepth = kMaxJsonDepth) {
    // nlohmann's lexer takes a NUL byte for the end of the input, so "123\0garbage" would read as 123. JSON has
    // no place for a raw NUL (inside a string it must be escaped), so one anywhere refuses the text.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) *error = "a NUL byte at offset " + std::to_string(nul);
        return Json(Json::value_t::discarded);
    }
    if (jsonNestingDepth(text, maxDepth) > maxDepth) {
        if (error) *error = "nested more than " + std::to_string(maxDepth) + " levels deep";
        return Json(Json::value_t::discarded);
    }
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() && error) {
        // Parsed a second time only to say why: a bad file or reply is rare, and the reason helps whoever reads
        // the log.
        try {
            [[maybe_unused]] const Json again = Json::parse(text);
        } catch (const typename Json::exception& e) {
            *error = e.what();
        }
        if (error->empty()) *error = "not JSON";
    }
    return parsed;
}

// The nesting depth of a value already made ("[[1]]" is 2, a scalar 0), found without recursion; counting stops
// at the first level past `limit`. A value deeper than kMaxJsonDepth would not read back from a file.
template <class Json> size_t jsonValueDepth(const Json& value, size_t limit = kMaxJsonDepth) {
    size_t deepest = 0;
    std::vector<std::pair<const Json*, size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        auto [v, depth] = pending.back();
        pending.pop_back();
        if (!v->is_structured()) continue;
        if (++depth > deepest) deepest = depth;
        if (deepest > limit) return deepest;
        for (const auto& child : *v)
            pending.emplace_back(&child, depth);
    }
    return deepest;
}

} // namespace tarvel
