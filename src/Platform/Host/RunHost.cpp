#include "Platform/Foundation/DataFolderLock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/WindowHost.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tarvel::host {

bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (const CGFloat fromEnvironment = WindowHost::scaleFromEnvironment(0); fromEnvironment > 0) {
        options.scale = fromEnvironment;
        options.scaleGiven = true;
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--script") {
            if (!value(v)) return fail("--script needs a file");
            options.script = v;
            options.headless = true;
        } else if (a == "--out") {
            if (!value(v)) return fail("--out needs a folder");
            options.outDir = v;
        } else if (a == "--scale") {
            if (!value(v)) return fail("--scale needs a number");
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            if (*end != '\0' || !(s >= 1 && s <= 4)) return fail("--scale needs a number from 1 to 4, not " + v);
            options.scale = s;
            options.scaleGiven = true;
        } else {
            options.rest.push_back(a);
        }
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) options.headless = true;
    return true;
}

int runHost(const HostOptions& options, const std::function<void()>& launch) {
    if (!options.headless) {
        WindowHost host(options.scaleGiven ? options.scale : WindowHost::scaleForDisplay(options.scale));
        std::string why;
        if (host.open("Tarvel", &why)) {
            if (launch) launch();
            host.run();
            return 0;
        }
        tarvel::log::warning("Host: falling back to the headless host (" + why + ")");
    }
    // Without --out the shots go into the data folder, never into whatever folder the program was started in.
    const std::filesystem::path outDir =
        options.outDir.empty() ? tarvel::AppPaths::dataFolder() / "shots" : options.outDir;
    if (options.outDir.empty()) { // shots show the member's messages: as private as the rest of the data folder
        std::error_code ec;
        tarvel::makePrivateFolders(outDir, ec);
    }
    HeadlessHost host(HeadlessHost::Options{options.scale, true});
    if (launch) launch();
    host.idle();
    bool stopped = false;
    if (!options.script.empty()) {
        // A line that cannot be carried out (its view is not on the screen) ends the script, not the session: the
        // client then quits as a user's would, and the exit status says the walk stopped. The final shot shows
        // where.
        std::string why;
        if (host.runScriptFile(options.script, outDir, &why)) return 0;
        tarvel::log::error("Host: " + why + "; the script stops there");
        stopped = true;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    bool ok = host.screenshot(outDir / "final.png") && host.writeDump(outDir / "final.txt");
    if (!ok) tarvel::log::error("Host: cannot write the final shot into " + outDir.string());
    return !ok ? 1 : stopped ? kScriptStoppedStatus : 0;
}

} // namespace tarvel::host
