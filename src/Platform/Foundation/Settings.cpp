/*
 * Resolves the folders the application reads and writes, and keeps its settings as one JSON tree.
 * Each folder lookup tries a value set in code first, then the environment, then a built-in
 * default, and the mutex in PathState covers just the values set in code. Settings flow from a
 * bundled file, which replaces the whole tree, to an optional override merged on top. Later
 * lookups walk that tree by a "/" path, and set() writes into it the same way. A file is parsed
 * completely before the tree is touched, so a bad one changes nothing.
 */
#include "Platform/Foundation/Settings.h"
#include "BuildPaths.h"

#include "Platform/Foundation/DataFolderLock.h"
#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tarvel {

namespace {

// An empty path means no folder was set in code, so the lookup goes on to the environment. Setting
// an empty folder therefore undoes an earlier one.
struct PathState {
    std::mutex mutex;
    fs::path dataFolder;
    fs::path resources;
};

// Created on first call and never deleted, so it can still be used while other static objects are
// being destroyed.
PathState& paths() {
    static PathState* s = new PathState();
    return *s;
}

// An unset variable and an empty one both come back as "", so callers need one empty() test for
// the two cases.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path homeFolder() {
    if (auto home = env("HOME"); !home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::current_path();
}

// Objects are merged key by key (nested ones too); anything else replaces what was there.
void mergeInto(nlohmann::ordered_json& target, const nlohmann::ordered_json& source) {
    for (auto it = source.begin(); it != source.end(); ++it) {
        auto found = target.find(it.key());
        // Merging {"a":{"x":5}} into {"a":{"x":1,"y":2}} gives {"a":{"x":5,"y":2}}. Arrays are
        // replaced whole, and a null overwrites the value, which string() then reads as absent.
        if (found != target.end() && found->is_object() && it->is_object())
            mergeInto(*found, *it);
        else
            target[it.key()] = *it;
    }
}

// A settings file's object, or nullopt with the reason in `why`.
std::optional<nlohmann::ordered_json> readObject(const fs::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // The reasons are sentence fragments: the callers' log lines put them right after the file
        // name.
        why = "cannot be read";
        return std::nullopt;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::string error;
    auto parsed = parseJson(buf.str(), &error);
    if (parsed.is_discarded()) {
        why = "is not JSON (" + error + ")";
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        why = "does not hold an object";
        return std::nullopt;
    }
    return parsed;
}

// Empty parts are dropped, so "a//b/" gives "a" and "b", while "" and "/" give no parts at all.
// Callers must handle that empty result.
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

} // namespace

fs::path AppPaths::dataFolder() {
    {
        // The inner block releases the lock before the environment is consulted.
        std::lock_guard<std::mutex> lock(paths().mutex);
        if (!paths().dataFolder.empty()) return paths().dataFolder;
    }
    if (auto home = env("TARVEL_HOME"); !home.empty()) return home;
    // XDG asks that a relative value be ignored.
    if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "tarvel";
    return homeFolder() / ".local" / "share" / "tarvel";
}

void AppPaths::setDataFolder(const fs::path& folder) {
    std::lock_guard<std::mutex> lock(paths().mutex);
    paths().dataFolder = folder;
}

fs::path AppPaths::documents() {
    fs::path docs = dataFolder() / "Documents";
    std::error_code ec;
    makePrivateFolders(docs, ec);
    // A failure is only logged and the path is returned regardless, so callers find out when they
    // use the folder.
    if (ec) log::error("cannot create the documents folder " + docs.string() + ": " + ec.message());
    return docs;
}

fs::path AppPaths::resources() {
    {
        std::lock_guard<std::mutex> lock(paths().mutex);
        if (!paths().resources.empty()) return paths().resources;
    }
    if (auto res = env("TARVEL_RESOURCES"); !res.empty()) return res;
#ifdef TARVEL_RESOURCE_DIR
    {
        std::error_code ec;
        // The error_code form answers false on failure instead of throwing, and the lookup then
        // moves on to the next default.
        if (fs::is_directory(TARVEL_RESOURCE_DIR, ec)) return TARVEL_RESOURCE_DIR;
    }
#endif
#ifdef TARVEL_SOURCE_DIR
    return fs::path(TARVEL_SOURCE_DIR) / "Resources";
#else
    return fs::current_path() / "Resources";
#endif
}

void AppPaths::setResources(const fs::path& folder) {
    std::lock_guard<std::mutex> lock(paths().mutex);
    paths().resources = folder;
}

Settings& Settings::shared() {
    // The bundled values (and $TARVEL_SETTINGS) are there from the first use on; the host loads again when it is
    // given --settings.
    static Settings* s = [] {
        // If this load fails the object is still returned, with an empty tree, and string()
        // answers its fallbacks.
        auto* settings = new Settings();
        settings->load(AppPaths::resources() / "Settings" / "settings.json");
        return settings;
    }();
    return *s;
}

bool Settings::load(const fs::path& bundled, const fs::path& overrideFile) {
    std::string why;
    auto base = readObject(bundled, why);
    if (!base) {
        log::error("the settings file " + bundled.string() + " " + why + "; the settings stay as they were");
        return false;
    }
    // Replaces everything, including earlier overrides and values written by set(). From here on a
    // false answer means only the override failed, with the bundled values already in place.
    values_ = std::move(*base);
    fs::path extra = overrideFile;
    // An explicit file takes the place of the environment's one; the two are not stacked.
    if (extra.empty()) extra = env("TARVEL_SETTINGS");
    if (extra.empty()) return true;
    return loadOverride(extra);
}

bool Settings::loadOverride(const fs::path& overrideFile) {
    std::string why;
    auto extra = readObject(overrideFile, why);
    if (!extra) {
        log::error("the settings override " + overrideFile.string() + " " + why + "; the bundled settings stay");
        return false;
    }
    mergeInto(values_, *extra);
    return true;
}

std::string Settings::string(std::string_view path, std::string_view fallback) const {
    const nlohmann::ordered_json* node = &values_;
    for (const auto& part : splitPath(path)) {
        if (!node->is_object()) return std::string(fallback);
        auto it = node->find(part);
        if (it == node->end()) return std::string(fallback);
        node = &*it;
    }
    // A path without parts leaves node at the root, which counts as not found rather than
    // returning the whole tree as text.
    if (node->is_null() || node == &values_) return std::string(fallback);
    return text::jsonText(*node);
}

void Settings::set(std::string_view path, const nlohmann::ordered_json& value) {
    const auto parts = splitPath(path);
    if (parts.empty()) return;
    nlohmann::ordered_json* node = &values_;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        nlohmann::ordered_json& next = (*node)[parts[i]];
        // A scalar in the way is replaced by an object: setting "a/b" to 1 on {"a":5} gives
        // {"a":{"b":1}}.
        if (!next.is_object()) next = nlohmann::ordered_json::object();
        node = &next;
    }
    (*node)[parts.back()] = value;
}

// With no forumRoot setting the result is "/", not an empty string.
std::string Settings::forumRoot() const {
    std::string root = string("forumRoot");
    if (!text::endsWith(root, "/")) root += '/';
    return root;
}

size_t Settings::maxReplyBytes() const {
    const auto it = values_.find("maxReplyBytes");
    if (it == values_.end() || it->is_null()) return kDefaultMaxReplyBytes;
    if (it->is_number_unsigned() && it->get<uint64_t>() > 0) return static_cast<size_t>(it->get<uint64_t>());
    // The JSON type keeps signed and unsigned integers apart. A positive int passed to set() is
    // stored as signed and is accepted here, while zero, negatives, fractions and strings fall
    // through to the warning.
    if (it->is_number_integer() && it->get<int64_t>() > 0) return static_cast<size_t>(it->get<int64_t>());
    log::warning("settings: maxReplyBytes must be a positive whole number of bytes; using " +
                 std::to_string(kDefaultMaxReplyBytes));
    return kDefaultMaxReplyBytes;
}

} // namespace tarvel
