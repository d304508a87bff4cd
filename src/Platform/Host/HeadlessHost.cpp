/*
 * Drives the windows with no display: script lines become touches, typing, clock moves and output
 * files. runScriptFile opens a script for runScript, which hands its lines to runCommand until one
 * answers false. A tap on a named target goes through a find function, which lays the windows out
 * and walks the shown views, then through tapView to Host's touch calls. Taps, drags, typing and
 * keys end with a run of the main run loop, so the next line meets what they caused. Reasons for
 * failure travel back through an optional string pointer.
 */
#include "Platform/Host/HeadlessHost.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tarvel::host {

namespace {

// Adds a view before its subviews and earlier subviews before later ones, which frontmost relies
// on. A hidden view, or one with alpha below 0.01, ends the walk for its whole subtree, and
// internal parts are passed over with everything inside them.
void collect(const std::shared_ptr<UIView>& view, const std::function<bool(const UIView&)>& match,
             std::vector<std::shared_ptr<UIView>>& out) {
    if (!view || view->isHidden() || view->alpha() < 0.01) return;
    if (match(*view)) out.push_back(view);
    for (const auto& sub : view->subviews())
        if (sub && !isInternalPart(*view, *sub)) collect(sub, match, out);
}

// The whole text must be a finite number: "12.5" gives 12.5, while "12pt", "inf" and an empty text
// give nothing.
std::optional<double> parseNumber(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail the test below.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Counting a carriage return as a blank lets scripts with CRLF line ends work, because getline
// leaves that character at the end of the line.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// An argument may be quoted to keep blanks or a leading "@" or "#" as text.
std::string unquoted(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// Output names are plain file names: a script never writes outside its output folder.
bool isPlainName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Answers false so that a caller can store the reason and leave in one return statement; a null
// error drops the reason.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Rectangles that merely touch count as apart: spans 0 to 10 and 10 to 20 give x0 = x1 = 10 and so
// the empty rectangle.
CGRect intersect(const CGRect& a, const CGRect& b) {
    CGFloat x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    CGFloat x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return CGRect{};
    return CGRect{CGPoint{x0, y0}, CGSize{x1 - x0, y1 - y0}};
}

} // namespace

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}

HeadlessHost::HeadlessHost(Options options) : Host(options.scale) {
    auto& loop = tarvel::RunLoop::main();
    loop.adoptCurrentThread();
    // With manualClock off the loop's clock stays as it is and clock() answers null.
    if (options.manualClock) {
        // A test that already put the loop on a manual clock keeps it (and the time it has reached).
        clock_ = loop.manualClock();
        if (!clock_) {
            clock_ = std::make_shared<tarvel::ManualClock>();
            loop.setClock(clock_);
        }
    }
}

HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::writeDump(const fs::path& textFile) const {
    layOutWindows();
    std::ofstream out(textFile, std::ios::binary | std::ios::trunc);
    out << dumpViewTree();
    // Closing writes out what is still buffered, so the test below also catches an error that
    // shows up this late; a file that could not be opened fails there too.
    out.close();
    if (!out) {
        tarvel::log::warning("Host: cannot write " + textFile.string());
        return false;
    }
    return true;
}

std::vector<std::shared_ptr<UIView>> HeadlessHost::findAll(const std::function<bool(const UIView&)>& match) const {
    std::vector<std::shared_ptr<UIView>> out;
    layOutWindows();
    for (auto& w : visibleWindows())
        collect(w, match, out);
    return out;
}

namespace {
// findAll gathers windows in the order they are painted, so with the same text in two windows the
// match in the one painted later wins.
std::shared_ptr<UIView> frontmost(const std::vector<std::shared_ptr<UIView>>& found) {
    return found.empty() ? nullptr : found.back();
}
} // namespace

std::shared_ptr<UIView> HeadlessHost::findByText(const std::string& text) const {
    return frontmost(findAll([&](const UIView& v) {
        ViewFacts f = factsOf(v);
        return f.hasText && f.text == text;
    }));
}

std::shared_ptr<UIView> HeadlessHost::findByTag(int tag) const {
    return frontmost(findAll([&](const UIView& v) { return v.tag() == tag; }));
}

std::shared_ptr<UIView> HeadlessHost::findByOutlet(const std::string& identifier) const {
    return frontmost(findAll([&](const UIView& v) { return v.identifier() == identifier; }));
}

std::shared_ptr<UIView> HeadlessHost::findByClass(const std::string& className) const {
    return frontmost(findAll([&](const UIView& v) { return v.className() == className; }));
}

// Aims at the part left after cutting the view to the screen and to its clipping ancestors: a view
// from x 60 to 140 in a clipping parent that ends at 100 is tapped at 80. True means the tap was
// sent; the window's hit test decides which view gets it.
bool HeadlessHost::tapView(const UIView& view) {
    if (!isShown(view) || !view.window()) return false;
    CGRect r = intersect(screenFrameOf(view), CGRect{CGPoint{0, 0}, CGSize{kScreenWidth, kScreenHeight}});
    for (auto s = view.superview(); s && r.size.width > 0; s = s->superview())
        if (s->clipsToBounds()) r = intersect(r, screenFrameOf(*s));
    if (r.size.width <= 0 || r.size.height <= 0) return false;
    tap(CGPoint{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    tarvel::RunLoop::main().runUntilIdle();
    return true;
}

void HeadlessHost::wait(double seconds) {
    auto& loop = tarvel::RunLoop::main();
    if (loop.clock().isManual()) {
        // Ready work runs first, so a timer it starts counts from before the move; the second run
        // picks up what the fired timers posted.
        loop.runUntilIdle();
        loop.advance(seconds);
        loop.runUntilIdle();
    } else {
        loop.runUntil([] { return false; }, seconds);
    }
}

bool HeadlessHost::idle(double limitSeconds) {
    auto& loop = tarvel::RunLoop::main();
    // A window lays itself out at every frame, and laying out can start work of its own (a table building its rows
    // asks for what they show): quiet means quiet after a layout pass, as it would be on the screen.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    for (;;) {
        // The limit is real time, even on a manual clock, and is shared by the passes: if the
        // first takes 12 of 30 seconds, the next gets 18.
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (!loop.runUntilQuiet(std::max(0.0, left))) return false;
        layOutWindows();
        if (!loop.isBusy()) return true;
    }
}

bool HeadlessHost::runCommand(const std::string& rawLine, const fs::path& outDir, std::string* error) {
    std::string line = trimmed(rawLine);
    if (line.empty() || line[0] == '#') return true;
    size_t space = line.find_first_of(" \t");
    std::string cmd = line.substr(0, space);
    std::string arg = space == std::string::npos ? "" : trimmed(line.substr(space + 1));
    auto args = words(arg);
    auto& loop = tarvel::RunLoop::main();

    if (cmd == "tap") {
        if (arg.empty()) return fail(error, "tap needs TEXT, @TAG, #OUTLET or X Y");
        // Two numbers are a point; other two-word arguments go on as text. A quoted "10 20" is
        // text as well, since its first word begins with a quote mark and does not parse.
        if (args.size() == 2) {
            auto x = parseNumber(args[0]), y = parseNumber(args[1]);
            if (x && y) {
                tap(CGPoint{*x, *y});
                loop.runUntilIdle();
                return true;
            }
        }
        std::shared_ptr<UIView> target;
        std::string what;
        if (arg[0] == '@') {
            auto tag = parseNumber(arg.substr(1));
            if (!tag || *tag != std::floor(*tag)) return fail(error, "tap @TAG needs a whole number: " + arg);
            target = findByTag(static_cast<int>(*tag));
            what = "view tagged " + arg.substr(1);
        } else if (arg[0] == '#') {
            target = findByOutlet(arg.substr(1));
            what = "view named " + arg.substr(1);
        } else {
            target = findByText(unquoted(arg));
            what = "view showing \"" + unquoted(arg) + "\"";
        }
        if (!target) return fail(error, "no " + what + " on screen");
        if (!tapView(*target)) return fail(error, "the " + what + " is outside the screen");
        return true;
    }
    if (cmd == "drag") {
        std::vector<double> v;
        for (auto& a : args)
            if (auto n = parseNumber(a)) v.push_back(*n);
        // Words that are not numbers are missing from v, so "1 2 x 4" has four words but three
        // values and is refused.
        if (args.size() != 4 || v.size() != 4) return fail(error, "drag needs X1 Y1 X2 Y2");
        drag(CGPoint{v[0], v[1]}, CGPoint{v[2], v[3]});
        loop.runUntilIdle();
        return true;
    }
    if (cmd == "type") {
        if (arg.empty()) return fail(error, "type needs TEXT");
        if (!insertText(unquoted(arg))) return fail(error, "nothing on screen takes typing");
        loop.runUntilIdle();
        return true;
    }
    if (cmd == "key") {
        static const std::vector<std::pair<std::string, Key>> kKeys = {
            {"return", Key::Return},          {"backspace", Key::Backspace},   {"delete", Key::Delete},
            {"tab", Key::Tab},                {"shift+tab", Key::BackTab},     {"escape", Key::Escape},
            {"left", Key::Left},              {"right", Key::Right},           {"up", Key::Up},
            {"down", Key::Down},              {"home", Key::Home},             {"end", Key::End},
            {"shift+left", Key::SelectLeft},  {"shift+right", Key::SelectRight}, {"shift+up", Key::SelectUp},
            {"shift+down", Key::SelectDown},  {"shift+home", Key::SelectHome}, {"shift+end", Key::SelectEnd},
            {"ctrl+a", Key::SelectAll},       {"ctrl+c", Key::Copy},           {"ctrl+x", Key::Cut},
            {"ctrl+v", Key::Paste},
        };
        auto known = std::find_if(kKeys.begin(), kKeys.end(), [&](const auto& k) { return k.first == arg; });
        if (known == kKeys.end()) {
            std::string names;
            for (const auto& k : kKeys)
                names += (names.empty() ? "" : ", ") + k.first;
            return fail(error, "key needs one of " + names + ", not \"" + arg + "\"");
        }
        const Key key = known->second;
        if (!pressKey(key)) return fail(error, "nothing on screen takes the key " + arg);
        loop.runUntilIdle();
        return true;
    }
    if (cmd == "wait") {
        auto s = parseNumber(arg);
        if (args.size() != 1 || !s || *s < 0) return fail(error, "wait needs a number of seconds");
        wait(*s);
        return true;
    }
    if (cmd == "idle") {
        if (!arg.empty()) return fail(error, "idle takes no argument");
        // The 30 in the message is the default limit of idle().
        if (!idle()) return fail(error, "still busy after 30 s");
        return true;
    }
    if (cmd == "shot" || cmd == "dump") {
        if (!isPlainName(arg)) return fail(error, cmd + " needs a plain file name (no \"/\", not starting with \".\")");
        std::error_code ec;
        // A folder that cannot be made needs no test here, as writing into it then fails; the
        // error code form keeps it from throwing.
        fs::create_directories(outDir, ec);
        bool ok = cmd == "shot" ? screenshot(outDir / (arg + ".png")) : writeDump(outDir / (arg + ".txt"));
        if (!ok) return fail(error, "cannot write into " + outDir.string());
        return true;
    }
    return fail(error, "unknown command \"" + cmd + "\"");
}

bool HeadlessHost::runScript(std::istream& script, const fs::path& outDir, std::string* error,
                             const std::string& scriptName) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Blank and comment lines count too, so the number in the message is the line's place in
        // the file.
        ++number;
        std::string why;
        // The caller reports the failure (once).
        if (!runCommand(line, outDir, &why)) return fail(error, scriptName + ":" + std::to_string(number) + ": " + why);
    }
    return true;
}

bool HeadlessHost::runScriptFile(const fs::path& file, const fs::path& outDir, std::string* error) {
    std::ifstream in(file);
    if (!in) return fail(error, "cannot read the script " + file.string());
    return runScript(in, outDir, error, file.filename().string());
}

} // namespace tarvel::host
