// The client's entry: reads its own options (--home DIR, --settings FILE, --server ROOT, --verbose, --help),
// checks the host's (--headless, --script FILE, --out DIR, --scale N) and hands those to the application's main
// loop. A wrong or unknown option stops with the usage and status 2.

#include "AppDelegate.h"

#include "Platform/Foundation/DataFolderLock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/UIApplicationMain.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: tarvel [--home DIR] [--settings FILE] [--server ROOT] [--headless] [--script FILE] [--out DIR]\n"
    "              [--scale N] [--verbose] [--help]\n"
    "  --home DIR       the data folder (default $TARVEL_HOME, else $XDG_DATA_HOME/tarvel, else\n"
    "                   ~/.local/share/tarvel)\n"
    "  --settings FILE  settings laid over the bundled ones, key by key\n"
    "  --server ROOT    the forum's root address (http or https)\n"
    "  --headless       no window: draw into PNG files\n"
    "  --script FILE    run a host script headless (tap, type, drag, wait, idle, shot, dump)\n"
    "  --out DIR        where the script's shots and dumps go (default <data folder>/shots)\n"
    "  --scale N        pixels per point, 1 to 4 (default: what fits the display; 2 headless)\n"
    "  --verbose        show every log line in the terminal (as TARVEL_VERBOSE=1); the log file\n"
    "                   <data folder>/tarvel.log keeps them all anyway\n"
    "  --help           show this and stop\n";

int usage(const std::string& why) {
    std::fprintf(stderr, "tarvel: %s\n%s", why.c_str(), kUsage);
    return 2;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "tarvel: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    std::string home, settingsFile, server;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--verbose") {
            verbose = true;
            continue;
        }
        std::string* target = a == "--home"       ? &home
                              : a == "--settings" ? &settingsFile
                              : a == "--server"   ? &server
                                                  : nullptr;
        if (!target) {
            rest.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc || std::string(argv[i + 1]).empty()) return usage(a + " needs a value");
        *target = argv[++i];
    }

    // The host's options are checked here too, before anything starts, so that a mistyped option is an error
    // with the usage and not a client started on the defaults.
    tarvel::host::HostOptions hostOptions;
    std::string hostError;
    if (!tarvel::host::parseHostOptions(int(rest.size()), rest.data(), hostOptions, &hostError))
        return usage(hostError);
    if (!hostOptions.rest.empty()) {
        const std::string& first = hostOptions.rest.front();
        return usage((first.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + first);
    }
    if (verbose) tarvel::log::setStderrLevel(tarvel::log::Level::Debug);

    if (!home.empty()) tarvel::AppPaths::setDataFolder(home);
    const auto data = tarvel::AppPaths::dataFolder();
    std::string why;
    if (!tarvel::makeDataFolder(data, &why)) return fail(why);
    // Held until the client ends: a second client on this folder says so and stops.
    const auto folderLock = tarvel::DataFolderLock::acquire(data, &why);
    if (!folderLock) return fail(why);
    tarvel::log::setFile((data / "tarvel.log").string());
    auto& settings = tarvel::Settings::shared();
    if (!settingsFile.empty() && !settings.loadOverride(settingsFile))
        return usage("cannot read the settings file " + settingsFile);
    if (!server.empty()) {
        if (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)
            return usage("--server needs an http or https address, not " + server);
        settings.set("forumRoot", server);
    }

    rest.push_back(nullptr);
    return UIApplicationMain(int(rest.size()) - 1, rest.data(), [] { return std::make_shared<AppDelegate>(); });
}
