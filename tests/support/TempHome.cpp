/*
 * Gives a test its own data folder by redirecting process-wide state: the AppPaths folder, the
 * standard user defaults and, on request, the main run loop's clock. The constructor makes the
 * folder first and then points the others at it; the destructor quiets the run loop, clears the
 * redirections and deletes the folder last. Because that state is shared, the lives of two such
 * objects should not overlap.
 */
#include "support/TempHome.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace tarvel::test {

TempHome::TempHome(bool useManualClock) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "tarvel-home-XXXXXX").string();
    // mkdtemp() replaces the XXXXXX in place, so it needs a writable, null-terminated buffer;
    // path_ is then read back from it.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary data folder under " + base.string());
    path_ = buf.data();

    AppPaths::setDataFolder(path_);
    if (useManualClock) {
        auto& loop = RunLoop::main();
        // The loop is emptied and bound to this thread before the clock is swapped, so work queued
        // by an earlier test does not run on the new clock.
        loop.reset();
        loop.adoptCurrentThread();
        clock_ = std::make_shared<ManualClock>();
        loop.setClock(clock_);
    }
    NSUserDefaults::standardUserDefaults().setStoragePath(defaultsFile());
}

TempHome::~TempHome() {
    // Pending writes are dropped first, so nothing lands in the folder after it is gone.
    if (clock_) {
        // clock_ is set only when a manual clock was asked for, so otherwise the run loop is left
        // as it was.
        RunLoop::main().reset();
        RunLoop::main().setClock(nullptr);
    }
    NSUserDefaults::standardUserDefaults().resetAll();
    AppPaths::setDataFolder({}); // back to the usual lookup ($TARVEL_HOME ...)
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

fs::path TempHome::defaultsFile() const {
    return path_ / "Library" / "Preferences" / "defaults.json";
}

} // namespace tarvel::test
