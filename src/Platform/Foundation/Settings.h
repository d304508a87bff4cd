#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tarvel {

// Where the client keeps its files: $TARVEL_HOME, else $XDG_DATA_HOME/tarvel, else ~/.local/share/tarvel.
// Holds Documents/ (cimages, cfiles, ctmp), the user defaults, the album, the contacts and the log.
class AppPaths {
  public:
    static std::filesystem::path dataFolder();
    static void setDataFolder(const std::filesystem::path& folder); // --home, tests; empty: the usual lookup
    static std::filesystem::path documents();                       // <data>/Documents, created on demand
    // The bundle's resources (interfaces, pictures, settings): $TARVEL_RESOURCES, else the build's Resources.
    static std::filesystem::path resources();
    static void setResources(const std::filesystem::path& folder);
};

// The application's settings: Resources/Settings/settings.json, replaced key by key by the file named in
// $TARVEL_SETTINGS or given with --settings. Keys are the top-level names of that file; nested objects are
// reached with a "/" path ("sinaWeibo/clientId").
class Settings {
  public:
    // Loaded from the bundle (and $TARVEL_SETTINGS) at its first use.
    static Settings& shared();
    // Loads the bundled file, then the override (if any). Answers false with a log line on a bad file; the
    // values loaded so far stay.
    bool load(const std::filesystem::path& bundled, const std::filesystem::path& overrideFile = {});
    bool loadOverride(const std::filesystem::path& overrideFile);
    std::string string(std::string_view path, std::string_view fallback = "") const;
    void set(std::string_view path, const nlohmann::ordered_json& value); // --server, tests
    const nlohmann::ordered_json& all() const { return values_; }
    void clear() { values_ = nlohmann::ordered_json::object(); }

    // The forum's root address, always ending in "/".
    std::string forumRoot() const;
    // The largest forum or statistics reply held in memory ("maxReplyBytes", bytes after inflating): 8 MiB when
    // the setting is absent or not a positive whole number.
    size_t maxReplyBytes() const;
    static constexpr size_t kDefaultMaxReplyBytes = 8 * 1024 * 1024;

  private:
    nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
};

} // namespace tarvel
