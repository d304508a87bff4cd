#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/HostHooks.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
class UIView;
class UIWindow;

namespace tarvel::host {

// What both hosts share: a 320 x 480 point screen at a scale factor, drawn from the visible windows (lowest
// level first) with the status bar on top while it shows; fingers, typing and keys fed in screen points and
// forwarded to the windows and the text input hooks.
class Host {
public:
    static constexpr CGFloat kScreenWidth = 320;
    static constexpr CGFloat kScreenHeight = 480;

    explicit Host(CGFloat scale = 2);
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    CGFloat scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;

    // Draws a frame into the host's surface (ARGB32, pixelWidth x pixelHeight) and answers it.
    cairo_surface_t* renderFrame();
    cairo_surface_t* surface() const { return surface_; }
    // Whether what is on screen may have changed since the last frame: a view changed or asked to be drawn, an
    // animation is running or has ended since, the status bar changed or its clock's minute turned, or no frame
    // was drawn yet.
    bool needsFrame() const;
    // Seconds (on the loop's clock) until the status bar's clock shows another minute.
    static double secondsUntilClockChanges();
    int frameCount() const { return frames_; }
    // Writes the last frame (drawing one first when needed) as PNG; false on a write error.
    bool writePng(const std::string& path);

    // --- input, in screen points. A finger belongs to the window it landed on until it lifts.
    void touchDown(int finger, CGPoint point);
    void touchMove(int finger, CGPoint point);
    void touchUp(int finger, CGPoint point);
    void touchCancel(int finger);
    bool hasFingerDown() const { return !fingers_.empty(); }
    // A tap; a drag as `steps` moves spread over `seconds` (on the manual clock time advances between moves,
    // with the system clock the moves follow each other at once).
    void tap(CGPoint point);
    void drag(CGPoint from, CGPoint to, int steps = 10, double seconds = 0.3);
    // Typing and keys for the focused text input (TextInputHooks); false when nobody took them.
    bool insertText(const std::string& utf8);
    bool pressKey(Key key);
    // An input method's composition for the focused input (empty: it ended); `cursor` in code points.
    bool setMarkedText(const std::string& utf8, size_t cursor);
    // The focused input's caret in screen points, when an input has the focus.
    std::optional<CGRect> caretRect() const;

    // The topmost visible window that takes a touch at this screen point.
    std::shared_ptr<UIWindow> windowAt(CGPoint point) const;
    // The visible windows, lowest level first.
    static std::vector<std::shared_ptr<UIWindow>> visibleWindows();
    // Lays out every visible window: what a touch or a lookup meets is what the next frame would show (a table
    // reloaded since the last frame makes its rows only when it is laid out).
    static void layOutWindows();

    // The host in use (the last one made and not yet destroyed), or nil.
    static Host* current();

protected:
    void drawStatusBar(cairo_surface_t* target);
    // The local time of day the status bar shows, in minutes since midnight.
    static long clockMinute();

private:
    CGFloat scale_;
    cairo_surface_t* surface_ = nullptr;
    int frames_ = 0;
    uint64_t lastChange_ = 0;
    uint64_t lastStatusBar_ = 0;
    long shownClockMinute_ = -1; // drawn into the surface
    long lastClockMinute_ = -1;  // shown by the last frame (-1: that frame had no bar)
    bool animatedLastFrame_ = false;
    std::map<int, std::weak_ptr<UIWindow>> fingers_;
    Host* previous_ = nullptr;
};

// The facts a dump and the UI driver read off one view (see ViewFacts in HostHooks.h).
ViewFacts factsOf(const UIView& view);
// Subviews that are part of how their parent draws (a button's title label and image view): dumps and searches
// leave them out, since the parent's own facts say what they show.
bool isInternalPart(const UIView& parent, const UIView& child);
// The frame of a view in screen coordinates (its window's origin added).
CGRect screenFrameOf(const UIView& view);
// Whether the view and every superview are shown (not hidden, alpha >= 0.01).
bool isShown(const UIView& view);

// The visible windows as text: one line per view, indented two blanks a level:
//   Class (x, y, w, h) #outlet @tag "text" image=name hidden noninteractive alpha=0.5
// The frame is in screen points; parts that do not apply are left out. A hidden view gets its line but its
// subviews are left out.
std::string dumpViewTree();
std::string dumpView(const UIView& view, int depth = 0);

} // namespace tarvel::host
