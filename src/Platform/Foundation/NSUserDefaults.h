#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarvel {
class Timer;
}

// The user defaults: typed values (text, integer, float, bool, array, dictionary) kept as one JSON file in the
// data folder. Every change is written by synchronize(), and soon after the change on the run loop; the file is
// written to a temporary name and renamed, so a crash never leaves half a file. A file that cannot be read is
// moved aside (".corrupt-<time>") and reported in the log, never silently overwritten.
class NSUserDefaults {
  public:
    using Value = nlohmann::ordered_json;

    static NSUserDefaults& standardUserDefaults();
    // Points the store at a file and loads it (tests, --home). Pending changes to the old file are written first.
    void setStoragePath(const std::filesystem::path& file);
    std::filesystem::path storagePath() const;

    // nullopt when absent; an empty text is present.
    std::optional<Value> objectForKey(const std::string& key) const;
    // A text value; nullopt when absent or not a text (numbers are not turned into text here).
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Numbers and numeric texts read as the platform does; 0 / false when absent.
    long long integerForKey(const std::string& key) const;
    double floatForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::optional<Value> arrayForKey(const std::string& key) const;
    std::optional<Value> dictionaryForKey(const std::string& key) const;

    // A null value removes the key.
    void setObject(const Value& value, const std::string& key);
    // Stores the value as setObject does but asks for no write of its own: the file gets it with the next write a
    // change asks for, or at synchronize. For a value that moves on by itself (a clock kept while the client is
    // up), so an idle client writes nothing.
    void setObjectForNextWrite(const Value& value, const std::string& key);
    void setInteger(long long value, const std::string& key);
    void setFloat(double value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    // Writes now; false (and a log line) when the file could not be written.
    bool synchronize();

    // Forgets every value in memory and on disk (tests).
    void resetAll();

  private:
    // Stores a value that can be stored (not null, not too deep); whether anything changed.
    bool store(const Value& value, const std::string& key);
    // Stores the value (nil removes the key) and marks the file changed; writeSoon also schedules the write.
    void set(const Value& value, const std::string& key, bool writeSoon);
    NSUserDefaults() = default;
    void load();
    void markDirty();
    void ensureLoaded() const; // the first use picks the data folder's file
    bool writeFile();          // the whole store, written aside and renamed over the file
    void flushSoon();          // the coalesced write after a change
    void moveAside(const std::string& why);
    mutable std::recursive_mutex mutex_;
    std::filesystem::path path_;
    Value values_ = Value::object();
    bool dirty_ = false;
    bool flushScheduled_ = false;
    std::shared_ptr<tarvel::Timer> flushTimer_;
};
