// The client's entry: reads its own options (--home DIR, --settings FILE, --server ROOT), then hands the rest
// (the host's --headless, --script FILE, --out DIR, --scale N) to the application's main loop.

#include "AppDelegate.h"

#include "Platform/Foundation/DataFolderLock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Host/UIApplicationMain.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int usage(const std::string& why) {
    std::fprintf(stderr,
                 "tarvel: %s\nusage: tarvel [--home DIR] [--settings FILE] [--server ROOT] [--headless] "
                 "[--script FILE] [--out DIR] [--scale N]\n",
                 why.c_str());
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
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
