#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel::log {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// One line to the log file (once setFile() was called) and, at or above the terminal's level, to stderr; masked
// with maskSecrets first. Thread-safe.
void write(Level level, std::string_view line);
inline void debug(std::string_view line) {
    write(Level::Debug, line);
}
inline void info(std::string_view line) {
    write(Level::Info, line);
}
inline void warning(std::string_view line) {
    write(Level::Warning, line);
}
inline void error(std::string_view line) {
    write(Level::Error, line);
}

// Lines below this level are dropped (Info by default; TARVEL_LOG=debug lowers it). Personal reply contents
// are logged at Debug only.
void setLevel(Level level);
Level level();
// Appends to this file from now on (the data folder's log); empty stops writing to a file.
void setFile(const std::string& path);
// stderr can be silenced (tests) while captures and the file still see every line.
void setStderr(bool on);
// The terminal shows warnings and errors only (the log file keeps every line logged); TARVEL_VERBOSE=1, or the
// program's --verbose through setStderrLevel(Level::Debug), shows it every line the log keeps.
void setStderrLevel(Level level);
Level stderrLevel();

// One captured line: its level and its text (masked, without the time and level prefix).
struct Entry {
    Level level;
    std::string text;
};

// Sees every line written while it lives (tests). Captures nest. lines() are the texts without the time and
// level prefix; entries() carry the level too.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::vector<std::string> lines() const;
    std::vector<Entry> entries() const;
    bool contains(std::string_view needle) const;
    void clear();

  private:
    int token_;
};

// Masking: what the log must never show in the clear.
inline constexpr std::string_view kMask = "********";
// The value of each named parameter in a URL, query or field list (name=value up to &, # or the end of the
// line) is replaced by the mask.
std::string maskQuery(std::string_view text, const std::vector<std::string>& names);
// The value of each named key in a JSON text ("name": "value" or "name": 123) is replaced by the mask.
std::string maskJson(std::string_view text, const std::vector<std::string>& names);
// Both of the above for the secrets every line of the client must hide: session_key, password fields
// (password, userpass, pwd), access_token, refresh_token, openkey, token, and the install id deviceid.
std::string maskSecrets(std::string_view text);
// A forum reply as the debug log may show it: the secrets, every e-mail address and the texts of messages
// ("message", "lastmessage", "email" values) masked. Members' addresses and private messages never reach the log.
std::string maskPersonal(std::string_view text);

} // namespace tarvel::log
