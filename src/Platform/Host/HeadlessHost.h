#pragma once

#include "Platform/Host/Host.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class UIView;

namespace tarvel {
class ManualClock;
}

namespace tarvel::host {

// A host without a screen: frames go to PNG files, the view tree to text, and input comes from code or from a
// script. It runs the main run loop on the manual clock unless told otherwise, so `wait 10` costs no real time.
class HeadlessHost : public Host {
public:
    struct Options {
        CGFloat scale = 2;
        bool manualClock = true;
    };
    HeadlessHost();
    explicit HeadlessHost(Options options);
    ~HeadlessHost() override;

    std::shared_ptr<tarvel::ManualClock> clock() const { return clock_; }

    bool screenshot(const std::filesystem::path& pngFile) { return writePng(pngFile.string()); }
    bool writeDump(const std::filesystem::path& textFile) const;

    // Finding views on screen (shown ones only, frontmost window first, then depth first).
    std::shared_ptr<UIView> findByText(const std::string& text) const;
    std::shared_ptr<UIView> findByTag(int tag) const;
    std::shared_ptr<UIView> findByOutlet(const std::string& identifier) const;
    std::shared_ptr<UIView> findByClass(const std::string& className) const;
    std::vector<std::shared_ptr<UIView>> findAll(const std::function<bool(const UIView&)>& match) const;
    // Taps the centre of the part of the view that is on screen; false when it is not on screen.
    bool tapView(const UIView& view);

    // Moves the manual clock (firing what falls due); runs what is ready without moving it otherwise.
    void wait(double seconds);
    // Runs until nothing is left to do (posted calls, due timers, transfers in flight, work that laying out the
    // windows starts) or `limit` passes.
    bool idle(double limitSeconds = 30);

    // The script runner. One command a line; blank lines and lines starting with "#" are skipped:
    //   tap TEXT | tap @TAG | tap #OUTLET | tap X Y | drag X1 Y1 X2 Y2 | type TEXT | key NAME (return, backspace,
    //   delete, tab, shift+tab, escape, left, right, up, down, home, end, shift+ an arrow, home or end, ctrl+a,
    //   ctrl+c, ctrl+x, ctrl+v)
    //   wait SECONDS | idle | shot NAME | dump NAME
    // shot and dump write NAME.png and NAME.txt into `outDir`. Stops at the first failing command and answers
    // false, with "FILE:LINE: reason" in *error.
    bool runScript(std::istream& script, const std::filesystem::path& outDir, std::string* error = nullptr,
                   const std::string& scriptName = "script");
    bool runScriptFile(const std::filesystem::path& file, const std::filesystem::path& outDir,
                       std::string* error = nullptr);
    // One command of the script language; false with the reason in *error.
    bool runCommand(const std::string& line, const std::filesystem::path& outDir, std::string* error = nullptr);

private:
    std::shared_ptr<tarvel::ManualClock> clock_;
};

// A command line for either host: `--headless`, `--script FILE`, `--out DIR`, `--scale N` (also TARVEL_SCALE;
// without either the headless host draws at 2 and the window at the largest of 2, 1.5 and 1 that fits).
// A script or --headless, or no DISPLAY, picks the headless host. Unknown arguments are left for the caller.
struct HostOptions {
    bool headless = false;
    std::filesystem::path script;
    // Where shots and dumps go; empty: the "shots" folder in the data folder.
    std::filesystem::path outDir;
    CGFloat scale = 2;
    // --scale or TARVEL_SCALE gave the scale; otherwise the window takes the largest that fits the display.
    bool scaleGiven = false;
    std::vector<std::string> rest;
};
// Answers false with the reason in *error for a malformed option (a missing value, a scale that is no number).
bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string* error = nullptr);

// The exit status of a client whose host script stopped before its end (a line that could not be carried out):
// the client itself ended cleanly, but the walk went elsewhere, so whatever ran it must not take it for a whole
// one. A crash or a failure to start keeps its own status.
inline constexpr int kScriptStoppedStatus = 3;

// Runs the application: makes the host the options pick, calls `launch` (which builds the windows), then runs
// the window's event loop, or the script, and answers the exit status: 0, kScriptStoppedStatus after the final
// shot and dump of a script that stopped early (also written without a script), 1 when they cannot be written.
int runHost(const HostOptions& options, const std::function<void()>& launch);

} // namespace tarvel::host
