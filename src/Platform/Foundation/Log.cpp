#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvel::log {

namespace {

struct State {
    std::mutex mutex;
    Level level = Level::Info;
    bool toStderr = true;
    Level stderrLevel = Level::Warning;
    std::string filePath;
    FILE* file = nullptr;
    int nextCapture = 1;
    std::map<int, std::vector<Entry>> captures;

    State() {
        if (const char* env = std::getenv("TARVEL_LOG")) {
            std::string v(env);
            std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
            if (v == "debug")
                level = Level::Debug;
            else if (v == "info")
                level = Level::Info;
            else if (v == "warning" || v == "warn")
                level = Level::Warning;
            else if (v == "error")
                level = Level::Error;
        }
        if (const char* env = std::getenv("TARVEL_VERBOSE"); env && *env && std::string_view(env) != "0")
            stderrLevel = Level::Debug;
    }
};

State& state() {
    // Never destroyed: worker threads may still log while the process exits.
    static State* s = new State();
    return *s;
}

std::string_view levelName(Level l) {
    switch (l) {
    case Level::Debug:
        return "debug";
    case Level::Info:
        return "info";
    case Level::Warning:
        return "warning";
    case Level::Error:
        return "error";
    }
    // Reached only by a value cast from outside the four enumerators; it gets a label too.
    return "info";
}

// Local time with milliseconds. The fraction comes from the same clock reading as the seconds, so
// the two cannot disagree, and it is padded to three digits: 7 ms prints as ".007".
std::string timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const long millis = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return buf;
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// Whether `name` stands at i as a whole parameter or key name (not the tail of a longer one, "xtoken").
bool nameAt(std::string_view text, size_t i, std::string_view name) {
    if (text.compare(i, name.size(), name) != 0) return false;
    return i == 0 || !isNameChar(text[i - 1]);
}

} // namespace

void write(Level lvl, std::string_view line) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (lvl < s.level) return;
    }
    // Secrets are masked here as well, so a caller that forgot never puts one in the log.
    const std::string text = maskSecrets(line);
    std::string full = timestamp();
    full += " [";
    full += levelName(lvl);
    full += "] ";
    full += text;
    full += '\n';

    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& [token, entries] : s.captures)
        entries.push_back(Entry{lvl, text});
    if (s.toStderr && lvl >= s.stderrLevel) {
        std::fwrite(full.data(), 1, full.size(), stderr);
        std::fflush(stderr);
    }
    if (s.file) {
        std::fwrite(full.data(), 1, full.size(), s.file);
        std::fflush(s.file);
    }
}

void setLevel(Level l) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().level = l;
}

Level level() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().level;
}

void setFile(const std::string& path) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.filePath = path;
    if (path.empty()) return;
    // The log holds what the client did and saw: its owner's to read only, also when an older build made it 0644.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        s.file = ::fdopen(fd, "a");
        if (!s.file) ::close(fd);
    }
    if (!s.file) {
        const std::string msg = timestamp() + " [error] cannot open the log file " + path + "\n";
        std::fwrite(msg.data(), 1, msg.size(), stderr);
    }
}

void setStderr(bool on) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().toStderr = on;
}

void setStderrLevel(Level l) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().stderrLevel = l;
}

Level stderrLevel() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().stderrLevel;
}

Capture::Capture() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    token_ = s.nextCapture++;
    // The lookup itself creates the empty list; write() feeds only lists that exist in the map.
    s.captures[token_];
}

Capture::~Capture() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.captures.erase(token_);
}

std::vector<Entry> Capture::entries() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Returns a copy made under the lock, because another thread may append while the caller
    // reads.
    return s.captures[token_];
}

std::vector<std::string> Capture::lines() const {
    std::vector<std::string> out;
    // entries() takes the lock itself, so it must not be held here. The loop then walks a private
    // copy.
    for (auto& e : entries())
        out.push_back(e.text);
    return out;
}

bool Capture::contains(std::string_view needle) const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Searches in place under the lock instead of copying the list. An empty needle matches as
    // soon as one entry exists.
    for (auto& e : s.captures[token_])
        if (e.text.find(needle) != std::string::npos) return true;
    return false;
}

void Capture::clear() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Empties the list but keeps its key, so the capture goes on collecting.
    s.captures[token_].clear();
}

// Walks the text once, copying characters until a listed name followed by '=' starts at i. For
// "a=1&token=abc&b=2" the match is at i = 4, eq = 9 and end = 13; "token=" and the mask are
// appended and the scan resumes at the '&', giving "a=1&token=********&b=2".
std::string maskQuery(std::string_view text, const std::vector<std::string>& names) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool masked = false;
        for (const auto& name : names) {
            if (name.empty() || !nameAt(text, i, name)) continue;
            const size_t eq = i + name.size();
            // The '=' must follow directly, so "tokens=1" is not taken for "token".
            if (eq >= text.size() || text[eq] != '=') continue;
            size_t end = eq + 1;
            // A value ends at the next parameter, the fragment or the end of the line. Not at a blank: in a
            // field list written unescaped, a password may hold one, and its tail must not show.
            while (end < text.size() && text[end] != '&' && text[end] != '#' && text[end] != '\n' && text[end] != '\r')
                ++end;
            out.append(text.substr(i, eq + 1 - i));
            // An empty value gets no mask, so the log still shows that it was empty.
            if (end > eq + 1) out.append(kMask);
            i = end;
            masked = true;
            break;
        }
        if (!masked) out.push_back(text[i++]);
    }
    return out;
}

// Scans for quoted keys rather than parsing, so it also works on JSON inside a longer log line or
// cut off in the middle. Text that doesn't match a key, a colon and a value is copied unchanged.
std::string maskJson(std::string_view text, const std::vector<std::string>& names) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool masked = false;
        if (text[i] == '"') {
            for (const auto& name : names) {
                if (name.empty() || text.compare(i + 1, name.size(), name) != 0) continue;
                size_t j = i + 1 + name.size();
                // The closing quote must follow at once, so the key "token_type" does not count as
                // "token".
                if (j >= text.size() || text[j] != '"') continue;
                ++j;
                while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])))
                    ++j;
                if (j >= text.size() || text[j] != ':') continue;
                ++j;
                while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])))
                    ++j;
                if (j >= text.size()) continue;
                out.append(text.substr(i, j - i));
                if (text[j] == '"') {
                    size_t end = j + 1;
                    // A backslash takes the next character with it, so an escaped quote doesn't
                    // end the value early. In a\"b" the steps are a, then \" together, then b, and
                    // the last quote stops the loop.
                    while (end < text.size() && text[end] != '"')
                        end += (text[end] == '\\') ? 2 : 1;
                    out.push_back('"');
                    out.append(kMask);
                    out.push_back('"');
                    // Without a closing quote the rest of the text is masked. end may then lie
                    // past the end, hence the min().
                    i = std::min(end + 1, text.size());
                } else if (text[j] == '{' || text[j] == '[') {
                    // A nested value under a secret name is left alone: its own keys are masked by name.
                    i = j;
                } else {
                    // Numbers, true, false and null have no closing mark, so the value runs to a
                    // comma, a closing bracket or a blank. null stays readable since it holds no
                    // secret; anything else becomes the bare mask, which is no longer valid JSON.
                    size_t end = j;
                    while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' &&
                           !std::isspace(static_cast<unsigned char>(text[end])))
                        ++end;
                    if (text.substr(j, end - j) == "null")
                        out.append("null");
                    else
                        out.append(kMask);
                    i = end;
                }
                masked = true;
                break;
            }
        }
        if (!masked) out.push_back(text[i++]);
    }
    return out;
}

std::string maskSecrets(std::string_view text) {
    static const std::vector<std::string> names = {"session_key",   "password", "userpass", "pwd", "access_token",
                                                   "refresh_token", "openkey",  "token",    "deviceid"};
    // Most lines carry none of the names; skip the two passes for them.
    bool any = false;
    for (const auto& n : names)
        if (text.find(n) != std::string_view::npos) {
            any = true;
            break;
        }
    if (!any) return std::string(text);
    return maskJson(maskQuery(text, names), names);
}

namespace {

bool localPartChar(unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-' || c >= 0x80;
}

bool domainChar(unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c >= 0x80;
}

// Every "local@domain.tld" in the text becomes the mask, wherever it stands (JSON, query or plain text).
std::string maskEmailAddresses(std::string_view text) {
    if (text.find('@') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
        size_t start = at;
        while (start > copied && localPartChar(static_cast<unsigned char>(text[start - 1])))
            --start;
        size_t end = at + 1;
        while (end < text.size() && domainChar(static_cast<unsigned char>(text[end])))
            ++end;
        while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-'))
            --end; // a full stop after an address ends the sentence, not the domain
        const std::string_view domain = text.substr(at + 1, end - at - 1);
        const size_t dot = domain.find('.');
        if (start == at || dot == std::string_view::npos || dot == 0 || dot + 1 >= domain.size()) continue;
        out.append(text.substr(copied, start - copied));
        out.append(kMask);
        copied = end;
        at = end - 1;
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace

std::string maskPersonal(std::string_view text) {
    static const std::vector<std::string> names = {"email", "message", "lastmessage"};
    return maskEmailAddresses(maskJson(maskSecrets(text), names));
}

} // namespace tarvel::log
