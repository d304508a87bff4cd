/*
 * Paints the visible windows and the status bar over them into one cairo surface that the host
 * owns, and passes touches and text input on. renderFrame remembers what the picture was drawn
 * from, and needsFrame compares that with the present state so that a still screen is not redrawn.
 * touchDown picks a window and ties the finger to it; moves, the up and a cancel then go to that
 * same window until the finger is released. Text and keys go to the shared text input hooks. The
 * functions at the end turn the view tree into text for dumps.
 */
#include "Platform/Host/Host.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tarvel::host {

namespace {
// The host made last; it keeps the one before it in previous_ and puts that back when destroyed,
// so hosts nest.
Host* gCurrent = nullptr;

// Values within 1e-9 of zero print as 0, which keeps rounding residue and "-0" out of the dumps;
// 12.50 prints as 12.5.
std::string number(CGFloat v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", std::abs(v) < 1e-9 ? 0.0 : v);
    return buf;
}
// Like UIView::treeNeedsRender, but a hidden subtree is never drawn, so its requests wait until it shows
// (showing it is itself a change) instead of asking for a frame on every pass.
bool shownPartNeedsRender(const UIView& view) {
    if (view.isHidden() || view.alpha() < 0.01) return false;
    if (view.needsDisplay() || view.needsLayout()) return true;
    for (const auto& sub : view.subviews())
        if (sub && shownPartNeedsRender(*sub)) return true;
    return false;
}

} // namespace

// Zero, a negative scale and NaN all fail the test and become 2. The body needs scale_ already
// set, since the pixel size of the surface comes from it.
Host::Host(CGFloat scale) : scale_(scale > 0 ? scale : 2) {
    tarvel::graphics::setMainScreenScale(scale_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight());
    previous_ = gCurrent;
    gCurrent = this;
}

Host::~Host() {
    if (gCurrent == this) gCurrent = previous_;
    cairo_surface_destroy(surface_);
}

Host* Host::current() {
    return gCurrent;
}

int Host::pixelWidth() const {
    return static_cast<int>(std::ceil(kScreenWidth * scale_));
}
int Host::pixelHeight() const {
    return static_cast<int>(std::ceil(kScreenHeight * scale_));
}

// Keeps the order of UIWindow::windows(), which is also the paint order, back to front. The list
// holds its own references, so a window closed while a caller walks it stays alive until the walk
// ends.
std::vector<std::shared_ptr<UIWindow>> Host::visibleWindows() {
    std::vector<std::shared_ptr<UIWindow>> out;
    for (auto& w : UIWindow::windows())
        if (w && !w->isHidden()) out.push_back(w);
    return out;
}

void Host::layOutWindows() {
    for (auto& w : visibleWindows())
        w->layoutIfNeeded();
}

long Host::clockMinute() {
    // The time of day on the loop's clock, so the manual clock gives the same bar in every test run.
    const std::time_t now = static_cast<std::time_t>(tarvel::RunLoop::main().clock().wallTime());
    std::tm local{};
    localtime_r(&now, &local);
    // Minutes since local midnight, 0 to 1439: 13:05 is 13 * 60 + 5 = 785.
    return local.tm_hour * 60L + local.tm_min;
}

// A clock at 42.5 seconds past gives 17.5; exactly on the minute the answer is 60, not 0, so a
// caller that sleeps this long does not spin.
double Host::secondsUntilClockChanges() {
    const double now = tarvel::RunLoop::main().clock().wallTime();
    // Minutes turn on whole minutes of the epoch in every time zone that differs from UTC by whole minutes.
    return 60 - std::fmod(now, 60.0);
}

bool Host::needsFrame() const {
    if (frames_ == 0) return true;
    if (UIView::changeCount() != lastChange_) return true;
    if (statusBar().version != lastStatusBar_) return true;
    // The clock's minute turned: the one change a still screen has.
    if (!statusBar().hidden && clockMinute() != lastClockMinute_) return true;
    // The frame after an animation's end shows its end state: nothing else marks the screen when time alone
    // moved the presented values to their model values.
    if (animatedLastFrame_ || tarvel::ui::Animatable::anyAnimating()) return true;
    for (auto& w : visibleWindows())
        if (shownPartNeedsRender(*w)) return true;
    return false;
}

cairo_surface_t* Host::renderFrame() {
    // Read before drawing: layout during the draw may change the tree again, and that must show next frame.
    cairo_t* cr = cairo_create(surface_);
    // The surface is reused from frame to frame, so the old picture must be painted over first;
    // places no window covers stay black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, scale_, scale_);
    for (auto& w : visibleWindows()) {
        cairo_save(cr);
        CGRect f = w->frame();
        cairo_translate(cr, f.origin.x, f.origin.y);
        CGContext ctx(cr, scale_);
        w->render(ctx);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // drawStatusBar sets this to the minute it draws and leaves it alone for a hidden bar; -1 then
    // matches no real minute.
    shownClockMinute_ = -1;
    drawStatusBar(surface_);
    // Cairo must finish pending drawing before a caller reads the pixels straight from the
    // surface.
    cairo_surface_flush(surface_);
    lastChange_ = UIView::changeCount();
    lastStatusBar_ = statusBar().version;
    lastClockMinute_ = shownClockMinute_;
    animatedLastFrame_ = tarvel::ui::Animatable::anyAnimating();
    ++frames_;
    return surface_;
}

void Host::drawStatusBar(cairo_surface_t* target) {
    const StatusBarState& bar = statusBar();
    if (bar.hidden) return;
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, scale_, scale_);
    bool dark = bar.style != StatusBarStyle::Default;
    if (bar.style == StatusBarStyle::BlackTranslucent)
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    else if (dark)
        cairo_set_source_rgb(cr, 0, 0, 0);
    else
        cairo_set_source_rgb(cr, 0.82, 0.84, 0.86);
    cairo_rectangle(cr, 0, 0, kScreenWidth, kStatusBarHeight);
    cairo_fill(cr);

    double ink = dark ? 1.0 : 0.0;
    shownClockMinute_ = clockMinute();
    char clock[16];
    std::snprintf(clock, sizeof(clock), "%02d:%02d", int(shownClockMinute_ / 60), int(shownClockMinute_ % 60));
    {
        CGContext ctx(cr, scale_);
        // drawAtPoint takes no context and uses the current one, so ctx is pushed here and popped
        // before it goes out of scope.
        UIGraphicsPushContext(&ctx);
        ctx.setFillColor(ink, ink, ink, 1);
        auto font = UIFont::boldSystemFontOfSize(12);
        CGSize size = sizeWithFont(clock, font);
        drawAtPoint(clock, CGPoint{(kScreenWidth - size.width) / 2, (kStatusBarHeight - size.height) / 2}, font);
        // Signal bars at the left.
        for (int i = 0; i < 5; ++i) {
            CGFloat h = 3 + i * 2;
            ctx.fillRect(CGRect{CGPoint{6.0 + i * 4, 15 - h}, CGSize{3, h}});
        }
        // The battery at the right.
        ctx.setStrokeColor(ink, ink, ink, 1);
        ctx.strokeRect(CGRect{CGPoint{290, 6}, CGSize{22, 9}});
        ctx.fillRect(CGRect{CGPoint{312.5, 8.5}, CGSize{2, 4}});
        ctx.fillRect(CGRect{CGPoint{292, 8}, CGSize{18, 5}});
        UIGraphicsPopContext();
    }
    cairo_destroy(cr);
}

bool Host::writePng(const std::string& path) {
    if (needsFrame()) renderFrame();
    cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        tarvel::log::warning("Host: cannot write " + path + ": " + cairo_status_to_string(status));
        return false;
    }
    return true;
}

std::shared_ptr<UIWindow> Host::windowAt(CGPoint point) const {
    auto windows = visibleWindows();
    // Front to back: a window whose hit test finds nothing lets the point through to the one
    // behind it.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto& w = *it;
        if (!w->isUserInteractionEnabled() || w->alpha() < 0.01) continue;
        CGRect f = w->frame();
        CGPoint local{point.x - f.origin.x, point.y - f.origin.y};
        if (w->hitTest(local, nullptr)) return w;
    }
    return nullptr;
}

void Host::touchDown(int finger, CGPoint point) {
    // A finger already down is cancelled first, so its old window is not left waiting for an up.
    if (fingers_.count(finger)) touchCancel(finger);
    layOutWindows();
    auto w = windowAt(point);
    if (!w) return;
    fingers_[finger] = w;
    CGRect f = w->frame();
    w->touchDown(finger, CGPoint{point.x - f.origin.x, point.y - f.origin.y});
}

void Host::touchMove(int finger, CGPoint point) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    if (auto w = it->second.lock()) {
        CGRect f = w->frame();
        w->touchMove(finger, CGPoint{point.x - f.origin.x, point.y - f.origin.y});
    }
}

void Host::touchUp(int finger, CGPoint point) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    auto w = it->second.lock();
    // Released before the window is told, so a handler may put the same finger down again without
    // its new entry being erased.
    fingers_.erase(it);
    if (w) {
        CGRect f = w->frame();
        w->touchUp(finger, CGPoint{point.x - f.origin.x, point.y - f.origin.y});
    }
}

void Host::touchCancel(int finger) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    auto w = it->second.lock();
    fingers_.erase(it);
    if (w) w->touchCancel(finger);
}

void Host::tap(CGPoint point) {
    touchDown(0, point);
    touchUp(0, point);
}

void Host::drag(CGPoint from, CGPoint to, int steps, double seconds) {
    steps = std::max(steps, 1);
    auto& loop = tarvel::RunLoop::main();
    bool manual = loop.clock().isManual();
    touchDown(0, from);
    for (int i = 1; i <= steps; ++i) {
        // Manual time moves before the touch does, so the moves are spread over the full seconds;
        // on a real clock they follow at once.
        if (manual) loop.advance(seconds / steps);
        double t = static_cast<double>(i) / steps;
        touchMove(0, CGPoint{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touchUp(0, to);
}

bool Host::insertText(const std::string& utf8) {
    auto& hook = textInputHooks().insertText;
    return hook && hook(utf8);
}

bool Host::pressKey(Key key) {
    auto& hook = textInputHooks().pressKey;
    return hook && hook(key);
}

bool Host::setMarkedText(const std::string& utf8, size_t cursor) {
    auto& hook = textInputHooks().setMarkedText;
    return hook && hook(utf8, cursor);
}

std::optional<CGRect> Host::caretRect() const {
    auto& hook = textInputHooks().caretRect;
    return hook ? hook() : std::nullopt;
}

// ---- facts and dumps

CGRect screenFrameOf(const UIView& view) {
    // Converting to nil gives window coordinates, so the window's origin is added: (10, 30) in a
    // window at (0, 20) is (10, 50) on screen.
    CGRect r = view.convertRectToView(view.bounds(), nullptr);
    if (auto w = view.window()) {
        if (w.get() != &view) {
            CGRect f = w->frame();
            r.origin.x += f.origin.x;
            r.origin.y += f.origin.y;
        } else {
            r = w->frame();
        }
    }
    return r;
}

// Looks at the ancestors too, but not for a window: a view outside every window can pass, so
// tapView tests for one itself.
bool isShown(const UIView& view) {
    for (const UIView* v = &view; v;) {
        if (v->isHidden() || v->alpha() < 0.01) return false;
        auto s = v->superview();
        v = s.get();
    }
    return true;
}

std::string dumpView(const UIView& view, int depth) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    CGRect f = screenFrameOf(view);
    line += view.className() + " (" + number(f.origin.x) + ", " + number(f.origin.y) + ", " + number(f.size.width) +
            ", " + number(f.size.height) + ")";
    if (!view.identifier().empty()) line += " #" + view.identifier();
    if (view.tag() != 0) line += " @" + std::to_string(view.tag());
    ViewFacts facts = factsOf(view);
    if (facts.hasText) line += " \"" + facts.text + "\"";
    if (!facts.image.empty()) line += " image=" + facts.image;
    if (view.isHidden()) line += " hidden";
    if (!view.isUserInteractionEnabled()) line += " noninteractive";
    if (view.alpha() < 1) line += " alpha=" + number(view.alpha());
    line += "\n";
    // A hidden view has its own line but its subviews are left out.
    if (view.isHidden()) return line;
    for (const auto& sub : view.subviews())
        if (sub && !isInternalPart(view, *sub)) line += dumpView(*sub, depth + 1);
    return line;
}

// Does not lay out the windows; writeDump does that before calling.
std::string dumpViewTree() {
    std::string out;
    for (auto& w : Host::visibleWindows())
        out += dumpView(*w, 0);
    return out;
}

} // namespace tarvel::host
