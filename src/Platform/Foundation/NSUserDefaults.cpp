/*
 * Keeps a key-value store in memory and mirrors it to one JSON file. Getters take a copy through
 * objectForKey, which loads the file on first use, and convert that copy to the wanted type.
 * Setters pass through set and store, which touch memory only when the value differs and then
 * raise dirty_; markDirty queues one flushSoon on the main run loop, so a burst of changes ends in
 * a single write. The mutex is recursive because these methods call each other while holding it.
 */
#include "Platform/Foundation/NSUserDefaults.h"

#include "Platform/Foundation/DataFolderLock.h"
#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Foundation/TextUtil.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// write() may take fewer bytes than offered, so the loop goes on from what was accepted: of 10000
// bytes with 4096 taken, the next call offers 5904. On false, errno still tells the caller why.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // A signal came before anything was written; the same range is offered again.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Converting a double outside the range of long long is undefined behaviour, so the ends are
// clamped first: 1e300 gives the maximum, 2.9 gives 2, -2.9 gives -2.
long long saturatingInteger(double d) {
    if (std::isnan(d)) return 0;
    // The literal is 2^63 as a double, one above the largest long long, so equality must be
    // clamped too.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

} // namespace

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
    static NSUserDefaults* d = new NSUserDefaults(); // never destroyed: late writers at exit stay safe
    return *d;
}

// An empty path_ means nothing has been loaded yet. A path given to setStoragePath beforehand
// therefore keeps the default file from being opened.
void NSUserDefaults::ensureLoaded() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!path_.empty()) return;
    // The store is a process-wide object that is never really const; loading on first use keeps a test that
    // points it elsewhere from ever touching the user's own file.
    auto* self = const_cast<NSUserDefaults*>(this);
    // Set before load(), which reads from path_.
    self->path_ = tarvel::AppPaths::dataFolder() / "Library" / "Preferences" / "defaults.json";
    self->load();
}

void NSUserDefaults::setStoragePath(const fs::path& file) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Must come before path_ changes: the pending values belong to the old file, and load() below
    // discards what is in memory.
    if (!path_.empty() && dirty_) synchronize();
    path_ = file;
    load();
}

fs::path NSUserDefaults::storagePath() const {
    // Without this, a call before first use would answer an empty path.
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return path_;
}

// Renames the file within its own folder, so its content stays available. The name carries the
// time in seconds; a second file in the same second gets a suffix, as in
// "defaults.json.corrupt-1700000000-1", because rename would replace an existing file.
void NSUserDefaults::moveAside(const std::string& why) {
    std::string aside = path_.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n)
        aside = path_.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
                std::to_string(n);
    fs::rename(path_, aside, ec);
    if (ec) {
        tarvel::log::error("the user defaults file " + path_.string() + " " + why + " and could not be moved aside (" +
                           ec.message() + "); starting empty");
        return;
    }
    tarvel::log::warning("the user defaults file " + path_.string() + " " + why + "; kept as " + aside +
                         ", starting empty");
}

// Temporary copies a crashed write left beside the file. Only old ones go: a fresh one may be another process's
// write in progress (a write takes milliseconds).
static void removeStaleTemporaries(const fs::path& file) {
    std::error_code ec;
    // For "defaults.json" this matches "defaults.json.tmp" and "defaults.json.tmp-Ab12Cd", but not
    // "defaults.json.tmpl".
    const std::string prefix = file.filename().string() + ".tmp";
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (fs::directory_iterator it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != prefix && name.rfind(prefix + "-", 0) != 0) continue;
        // Kept apart from ec, which ends the walk: an entry that vanishes meanwhile is passed over
        // and the rest are still looked at.
        std::error_code timeError;
        if (const auto when = fs::last_write_time(it->path(), timeError); !timeError && when < old)
            fs::remove(it->path(), timeError);
    }
}

// Starts from an empty, unchanged store, so each early return below leaves a usable one. A flush
// still queued on the run loop may run later; it finds dirty_ false and writes nothing.
void NSUserDefaults::load() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    values_ = Value::object();
    dirty_ = false;
    flushScheduled_ = false;
    flushTimer_.reset();
    std::error_code ec;
    removeStaleTemporaries(path_);
    // A missing file is an ordinary first start, not an error.
    if (!fs::exists(path_, ec)) return;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        moveAside("cannot be read");
        return;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    in.close();
    std::string error;
    auto parsed = tarvel::parseJson<Value>(buf.str(), &error);
    if (parsed.is_discarded()) {
        moveAside("is not JSON (" + error + ")");
        return;
    }
    // Valid JSON such as [1,2] or 42 has no keys to look up.
    if (!parsed.is_object()) {
        moveAside("does not hold an object");
        return;
    }
    values_ = std::move(parsed);
}

bool NSUserDefaults::writeFile() {
    // A name of this write's own beside the file (mode 0600): another process writing the same file (a tool
    // sharing the folder) never truncates this one's half-written copy, and the rename swaps whole files only.
    std::string pattern = path_.string() + ".tmp-XXXXXX";
    std::error_code ec;
    // The folder has to exist before mkostemp can create the copy in it.
    if (path_.has_parent_path()) tarvel::makePrivateFolders(path_.parent_path(), ec);
    const std::string data = values_.dump(2) + "\n";
    fs::path tmp;
    // tmp stays empty until the copy exists, so an earlier failure removes nothing. The caller's
    // strerror text is built before the logging here can change errno.
    auto fail = [&](const std::string& what) {
        tarvel::log::error("cannot write the user defaults to " + path_.string() + ": " + what);
        if (!tmp.empty()) fs::remove(tmp, ec);
        return false;
    };
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    // mkostemp has replaced the X's in pattern with the real name.
    tmp = pattern;
    // The content is synced before the rename; otherwise a power loss could leave the final name
    // on an incomplete file.
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        // Saved first, since close() may overwrite errno.
        const std::string why = std::strerror(errno);
        ::close(fd);
        return fail(why);
    }
    // Some file systems report a failed write only at close, so this is checked while the old file
    // is still in place.
    if (::close(fd) != 0) return fail(std::strerror(errno));
    if (::rename(tmp.c_str(), path_.c_str()) != 0) return fail(std::strerror(errno));
    // The rename itself is durable only once the folder is synced.
    const fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    // The new file is already in place here, so a folder that cannot be opened or synced does not
    // turn the result into a failure.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool NSUserDefaults::synchronize() {
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!dirty_) return true;
    if (!writeFile()) return false;
    // Cleared only after a successful write; after a failure the changes stay pending for the next
    // attempt.
    dirty_ = false;
    return true;
}

// Runs on the loop's thread. The schedule is cleared before writing, so a later change can queue a
// new flush. If synchronize() got there first, dirty_ is false and nothing is written.
void NSUserDefaults::flushSoon() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    flushScheduled_ = false;
    flushTimer_.reset();
    if (dirty_) synchronize();
}

// Three changes in a row queue one flush: the first schedules it, the others return early. With a
// flush scheduled and no timer held, it was posted from another thread and is still awaited; only
// a held timer that is no longer valid leads to a new one.
void NSUserDefaults::markDirty() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    dirty_ = true;
    auto& loop = tarvel::RunLoop::main();
    // A reset run loop drops the pending write; schedule a new one then. The timer is only looked at on the
    // loop's thread, which is the one that fires it.
    if (flushScheduled_ && (!loop.isLoopThread() || !flushTimer_ || flushTimer_->isValid())) return;
    flushScheduled_ = true;
    if (loop.isLoopThread()) {
        flushTimer_ = loop.performAfter(
            0, [this] { flushSoon(); }, this);
    } else {
        flushTimer_.reset();
        // The run loop's timers have no lock, while its post queue does, so other threads must
        // come this way.
        loop.post([this] { flushSoon(); });
    }
}

std::optional<NSUserDefaults::Value> NSUserDefaults::objectForKey(const std::string& key) const {
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // A copy, so the caller can use it after the lock is released.
    return *it;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

long long NSUserDefaults::integerForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    // is_number_integer() is true for unsigned values too, hence the second test. The parser
    // stores non-negative integers as unsigned, so a 5 read from the file takes the next branch.
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<long long>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<unsigned long long>();
        // 18446744073709551615 would turn into -1 in a plain cast; it is held at
        // 9223372036854775807.
        return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(u);
    }
    if (v->is_number_float()) return saturatingInteger(v->get<double>());
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_string()) return tarvel::text::longLongValue(v->get_ref<const std::string&>());
    return 0;
}

double NSUserDefaults::floatForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    if (v->is_number()) return v->get<double>();
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_string()) return tarvel::text::doubleValue(v->get_ref<const std::string&>());
    return 0;
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    // Tested before the integer case, where 0.5 would be cut to 0 and read as false.
    if (v->is_number_float()) return v->get<double>() != 0;
    if (v->is_number()) return v->get<long long>() != 0;
    if (v->is_string()) return tarvel::text::boolValue(v->get_ref<const std::string&>());
    return false;
}

std::optional<NSUserDefaults::Value> NSUserDefaults::arrayForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_array()) return std::nullopt;
    return v;
}

std::optional<NSUserDefaults::Value> NSUserDefaults::dictionaryForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_object()) return std::nullopt;
    return v;
}

bool NSUserDefaults::store(const Value& value, const std::string& key) {
    // The file holds the value one level down; deeper than the reading limit, the whole file would not load again.
    if (tarvel::jsonValueDepth(value, tarvel::kMaxJsonDepth - 1) > tarvel::kMaxJsonDepth - 1) {
        tarvel::log::warning("user defaults: " + key + " is nested too deeply to be stored; the old value stays");
        return false;
    }
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = values_.find(key);
    // The types are compared as well because the library finds 1 and 1.0 equal; without that,
    // replacing one by the other would be ignored.
    if (it != values_.end() && it->type() == value.type() && *it == value) return false;
    values_[key] = value;
    return true;
}

// An unchanged or refused value leaves dirty_ alone. With writeSoon false only the flag is raised,
// so the value travels with the next write that another change or synchronize() causes.
void NSUserDefaults::set(const Value& value, const std::string& key, bool writeSoon) {
    if (value.is_null() || value.is_discarded()) {
        removeObjectForKey(key);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!store(value, key)) return;
    if (writeSoon)
        markDirty();
    else
        dirty_ = true;
}

void NSUserDefaults::setObject(const Value& value, const std::string& key) {
    set(value, key, true);
}

void NSUserDefaults::setObjectForNextWrite(const Value& value, const std::string& key) {
    set(value, key, false);
}

void NSUserDefaults::setInteger(long long value, const std::string& key) {
    setObject(Value(value), key);
}

void NSUserDefaults::setFloat(double value, const std::string& key) {
    // JSON has no NaN or infinity; storing one would silently become null (absent) after a reload.
    if (!std::isfinite(value)) {
        tarvel::log::warning("user defaults: " + key + " cannot hold a non-finite number; the old value stays");
        return;
    }
    setObject(Value(value), key);
}

void NSUserDefaults::setBool(bool value, const std::string& key) {
    setObject(Value(value), key);
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Removing an absent key changes nothing and so asks for no write.
    if (values_.erase(key) > 0) markDirty();
}

void NSUserDefaults::resetAll() {
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    values_ = Value::object();
    // Keeps a flush that is already queued from creating the file again after its removal.
    dirty_ = false;
    std::error_code ec;
    fs::remove(path_, ec);
    fs::remove(path_.string() + ".tmp", ec);
}
