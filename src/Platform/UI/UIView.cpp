#include "Platform/UI/UIView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UIGestureRecognizer.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace {

uint64_t gChangeCount = 1;
uint64_t gBackingSurfacesMade = 0;

CGAffineTransform translation(CGFloat x, CGFloat y) {
    return CGAffineTransformMakeTranslation(x, y);
}

// Inverts the 2x2 part through its determinant, then sends the translation back through that
// inverse. Scale 2 with a shift of 10 gives a = 0.5 and tx = -5, so 30 maps back to 10. A
// transform that cannot be inverted, such as a scale of zero, yields the identity, which avoids a
// division by zero.
CGAffineTransform invert(const CGAffineTransform& t) {
    const CGFloat det = t.a * t.d - t.b * t.c;
    if (det == 0) return CGAffineTransformIdentity;
    CGAffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    r.tx = -(t.tx * r.a + t.ty * r.c);
    r.ty = -(t.tx * r.b + t.ty * r.d);
    return r;
}

// Returns the upright box around the four transformed corners, so a rotated rectangle comes back
// as its enclosing box: 100 x 50 after a quarter turn is 50 x 100.
CGRect applyToRect(const CGRect& r, const CGAffineTransform& t) {
    const CGPoint pts[4] = {
        CGPointApplyAffineTransform({r.minX(), r.minY()}, t), CGPointApplyAffineTransform({r.maxX(), r.minY()}, t),
        CGPointApplyAffineTransform({r.minX(), r.maxY()}, t), CGPointApplyAffineTransform({r.maxX(), r.maxY()}, t)};
    CGFloat x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Bounds coordinates of a view to its superview's coordinates.
CGAffineTransform toSuperview(CGPoint center, const CGRect& bounds, const CGAffineTransform& transform) {
    // The middle of the bounds goes to the origin first, so the transform turns and scales about
    // the view's middle. With bounds 100 x 50, center (200, 100) and scale 2, the corner (0, 0)
    // becomes (-50, -25), then (-100, -50), then (100, 50).
    CGAffineTransform m =
        translation(-(bounds.origin.x + bounds.size.width / 2), -(bounds.origin.y + bounds.size.height / 2));
    m = CGAffineTransformConcat(m, transform);
    return CGAffineTransformConcat(m, translation(center.x, center.y));
}

void roundedRectPath(cairo_t* cr, const CGRect& r, CGFloat radius) {
    // Half the shorter side is the largest radius whose arcs still fit: a 40 x 20 rectangle asked
    // for radius 30 gets 10 and rounded ends.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        return;
    }
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Without a new sub-path, cairo would join the first arc to any current point already there
    // with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

tarvel::ui::RGBA rgba(const UIColorPtr& c) {
    if (!c) return {0, 0, 0, 0};
    return {c->red(), c->green(), c->blue(), c->alpha()};
}

// One axis of the autoresizing rule: the change in the superview's size is shared by the flexible parts in
// proportion to their current sizes (equally when they are all zero).
void resizeAxis(CGFloat delta, CGFloat superSize, bool flexLead, bool flexSize, bool flexTrail, CGFloat& origin,
                CGFloat& size) {
    if (delta == 0 || !(flexLead || flexSize || flexTrail)) return;
    // superSize is the superview's size before the change, so the trailing margin is the old one.
    // With a superview going from 200 to 300, origin 20, size 100 and both margins flexible, the
    // margins are 20 and 80; the origin gains 20 and becomes 40, and the trailing margin grows to
    // 160.
    const CGFloat lead = origin, trail = superSize - origin - size;
    CGFloat total = (flexLead ? std::max<CGFloat>(lead, 0) : 0) + (flexSize ? std::max<CGFloat>(size, 0) : 0) +
                    (flexTrail ? std::max<CGFloat>(trail, 0) : 0);
    const int parts = int(flexLead) + int(flexSize) + int(flexTrail);
    // Negative parts count as zero, so a view hanging outside its superview takes no share for
    // that side. The division by parts is sound because the early return guarantees at least one
    // flexible part.
    auto share = [&](bool flex, CGFloat value) -> CGFloat {
        if (!flex) return 0;
        if (total <= 0) return delta / parts;
        return delta * std::max<CGFloat>(value, 0) / total;
    };
    // The trailing share is not computed: it is whatever the origin and size leave over.
    const CGFloat dLead = share(flexLead, lead), dSize = share(flexSize, size);
    origin += dLead;
    size = std::max<CGFloat>(0, size + dSize);
}

} // namespace

uint64_t UIView::changeCount() {
    return gChangeCount;
}
void UIView::noteChange() {
    ++gChangeCount;
}

UIView::UIView() : UIView(CGRectZero) {}

UIView::UIView(const CGRect& frame) : layer_(std::make_shared<CALayer>()) {
    // The layer holds a raw pointer back to its view. The destructor clears it, because the layer
    // is shared and may outlive the view.
    layer_->view_ = this;
    center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    bounds_ = {{0, 0}, frame.size};
}

UIView::~UIView() {
    setWantsShownPartPass(false);
    releaseBacking();
    if (layer_) layer_->view_ = nullptr;
    for (auto& sub : subviews_)
        if (sub) sub->superview_ = nullptr;
    noteChange();
}

// ---------------------------------------------------------------- geometry

CGRect UIView::frame() const {
    if (transform_.isIdentity())
        return CGRectMake(center_.x - bounds_.size.width / 2, center_.y - bounds_.size.height / 2, bounds_.size.width,
                          bounds_.size.height);
    // With a transform the frame is the box around the transformed bounds, measured about the
    // middle and then moved to the center.
    CGRect local =
        CGRectMake(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height);
    return CGRectOffset(applyToRect(local, transform_), center_.x, center_.y);
}

CGRect UIView::presentedFrame() const {
    const CGPoint c = presentedCenter();
    const CGRect b = presentedBounds();
    const CGAffineTransform t = presentedTransform();
    CGRect local = CGRectMake(-b.size.width / 2, -b.size.height / 2, b.size.width, b.size.height);
    return CGRectOffset(applyToRect(local, t), c.x, c.y);
}

// Stores no frame: it is split into a center and bounds, each announced by its own setter. A frame
// with an infinite or NaN part is ignored whole, so neither half is applied. Under a scale of 2, a
// frame 200 wide gives bounds 100 wide.
void UIView::setFrame(const CGRect& frame) {
    if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) || !std::isfinite(frame.size.width) ||
        !std::isfinite(frame.size.height))
        return;
    CGSize size = frame.size;
    if (!transform_.isIdentity()) {
        // A scaled view keeps its unscaled bounds; a rotated one keeps its bounds size and only moves.
        if (transform_.b == 0 && transform_.c == 0 && transform_.a != 0 && transform_.d != 0)
            size = {frame.size.width / std::fabs(transform_.a), frame.size.height / std::fabs(transform_.d)};
        else
            size = bounds_.size;
    }
    setCenter({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    setBounds({bounds_.origin, size});
}

void UIView::setBounds(const CGRect& bounds) {
    // An equal value is still announced to the animation code, but causes no layout, redraw or
    // counted change.
    if (bounds == bounds_) {
        propertyWillChange(kBounds, bounds_, bounds);
        return;
    }
    propertyWillChange(kBounds, bounds_, bounds);
    const CGSize old = bounds_.size;
    bounds_ = bounds;
    noteChange();
    // Only a new size asks for layout and redrawing; a moved origin alone does not. The subviews
    // are resized after bounds_ is stored, because that step reads the new size from it and gets
    // only the old one as an argument.
    if (old != bounds.size) {
        needsLayout_ = true;
        needsDisplay_ = true;
        resizeSubviewsWithOldSize(old);
    }
}

void UIView::setCenter(CGPoint center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y)) return;
    // Must come before the assignment, while center_ still holds the old value.
    propertyWillChange(kCenter, center_, center);
    center_ = center;
    noteChange();
}

void UIView::setTransform(const CGAffineTransform& transform) {
    propertyWillChange(kTransform, transform_, transform);
    transform_ = transform;
    noteChange();
}

CGPoint UIView::presentedCenter() const {
    // The type taken out here has to match what the setter announces for the same property: a
    // point for the center, a rectangle for the bounds, a double for alpha, an RGBA for the
    // background. Change both together.
    auto v = presented(kCenter);
    return v ? std::get<CGPoint>(*v) : center_;
}

CGRect UIView::presentedBounds() const {
    auto v = presented(kBounds);
    return v ? std::get<CGRect>(*v) : bounds_;
}

CGAffineTransform UIView::presentedTransform() const {
    auto v = presented(kTransform);
    return v ? std::get<CGAffineTransform>(*v) : transform_;
}

CGFloat UIView::presentedAlpha() const {
    auto v = presented(kAlpha);
    return v ? std::get<double>(*v) : alpha_;
}

UIColorPtr UIView::presentedBackgroundColor() const {
    auto v = presented(kBackground);
    if (!v) return background_;
    auto c = std::get<tarvel::ui::RGBA>(*v);
    return UIColor::colorWithRed(c.r, c.g, c.b, c.a);
}

// ---------------------------------------------------------------- appearance

void UIView::setAlpha(CGFloat alpha) {
    // Clamping does not remove a NaN, so it has to be refused first.
    if (!std::isfinite(alpha)) return;
    alpha = std::clamp<CGFloat>(alpha, 0, 1);
    propertyWillChange(kAlpha, double(alpha_), double(alpha));
    alpha_ = alpha;
    noteChange();
}

void UIView::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    noteChange();
}

void UIView::setBackgroundColor(const UIColorPtr& color) {
    // Colours animate from and to clear when one side is nil.
    propertyWillChange(kBackground, rgba(background_), rgba(color));
    background_ = color;
    noteChange();
}

void UIView::setContentMode(UIViewContentMode mode) {
    contentMode_ = mode;
    noteChange();
}

// Searches depth first and tests the view itself before its subviews, so with duplicate tags a
// parent wins over its children and an earlier sibling's subtree over a later one's.
std::shared_ptr<UIView> UIView::viewWithTag(int tag) {
    if (tag_ == tag) return std::static_pointer_cast<UIView>(weak_from_this().lock());
    for (auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

// ---------------------------------------------------------------- tree

std::shared_ptr<UIView> UIView::superview() const {
    if (!superview_) return nullptr;
    return std::static_pointer_cast<UIView>(superview_->weak_from_this().lock());
}

std::shared_ptr<UIWindow> UIView::window() const {
    return superview_ ? superview_->window() : nullptr;
}

// A view counts as its own descendant. A null argument gives false, since the walk ends before
// null is compared.
bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void UIView::moveToWindow(UIWindow* oldWindow, UIWindow* newWindow) {
    if (oldWindow == newWindow) return;
    willMoveToWindow(newWindow);
    auto subs = subviews_;
    for (auto& s : subs)
        s->moveToWindow(oldWindow, newWindow);
    if (newWindow == nullptr && isFirstResponder()) resignFirstResponder();
    if (newWindow == nullptr && !tiles_.empty()) {
        // Out of every window (a row kept in a list's view cache, a screen popped): its pixels go, and it draws
        // again when it is shown.
        releaseBacking();
        contentStale_ = true;
    }
    didMoveToWindow();
}

// Erasing the entry may drop the last reference, and superview_ is written after that, so the
// caller must keep the view alive. The willRemoveSubview hook runs while the view is still in the
// list, and the position is looked up only afterwards, since the hook may alter the list.
void UIView::detachFromSuperview(bool notify) {
    UIView* sup = superview_;
    if (!sup) return;
    if (notify) sup->willRemoveSubview(this);
    auto& list = sup->subviews_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == this; });
    if (it != list.end()) list.erase(it);
    superview_ = nullptr;
}

// The add and insert methods all end here. An index past the end is cut to the end, and a null
// view or the view itself is ignored.
void UIView::insertAt(const std::shared_ptr<UIView>& view, size_t index) {
    if (!view || view.get() == this) return;
    // Adding an ancestor would close a loop in the parent pointers, and the walks up the tree
    // would never end.
    if (isDescendantOfView(view.get())) {
        tarvel::log::warning("UIView: a view cannot be added inside itself");
        return;
    }
    auto keep = view; // the view must live through its move
    // A move within the same parent only reorders the list and calls none of the hooks.
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        const size_t from = size_t(it - subviews_.begin());
        subviews_.erase(it);
        // Taking the view out shifts later entries down by one. Moving A to index 2 in [A, B, C]
        // leaves [B, C] and index 1, giving [B, A, C], with A still just before C.
        if (index > from) --index;
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        noteChange();
        return;
    }
    // Both windows are read before the tree changes, as the old one can no longer be found once
    // the view is detached.
    auto oldWindow = view->window();
    auto newWindow = window();
    view->willMoveToSuperview(this);
    view->detachFromSuperview(true);
    // The index is limited against the size as it is now, because the hooks just called may have
    // changed the list.
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = this;
    noteChange();
    // Runs after superview_ is set, so a hook that asks for the window or superview gets the new
    // one.
    view->moveToWindow(oldWindow.get(), newWindow.get());
    view->didMoveToSuperview();
    didAddSubview(view.get());
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    insertAt(view, subviews_.size());
}

void UIView::insertSubview(const std::shared_ptr<UIView>& view, size_t index) {
    insertAt(view, index);
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // A sibling that is not a subview here does not cancel the insertion: the view goes on top of
    // the others.
    if (it == subviews_.end()) return addSubview(view);
    insertAt(view, size_t(it - subviews_.begin()) + 1);
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    insertAt(view, size_t(it - subviews_.begin()));
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Later entries are painted later and hit first, so the front is the end of the list. The copy
    // keeps the view alive across the erase, which also invalidates the iterator.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    noteChange();
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    noteChange();
}

void UIView::exchangeSubviewAtIndex(size_t index1, size_t index2) {
    if (index1 >= subviews_.size() || index2 >= subviews_.size()) return;
    std::swap(subviews_[index1], subviews_[index2]);
    noteChange();
}

void UIView::removeFromSuperview() {
    if (!superview_) return;
    // The view may not be owned elsewhere: keep it alive through its own removal when it can be.
    auto keep = weak_from_this().lock();
    // Looked up while the view is still attached, since the search goes through the superview.
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    detachFromSuperview(true);
    noteChange();
    moveToWindow(oldWindow.get(), nullptr);
    didMoveToSuperview();
}

// ---------------------------------------------------------------- layout

void UIView::resizeSubviewsWithOldSize(CGSize oldSize) {
    if (!autoresizesSubviews_) return;
    const CGFloat dw = bounds_.size.width - oldSize.width, dh = bounds_.size.height - oldSize.height;
    // Only direct subviews are handled here; deeper ones follow because setFrame leads to
    // setBounds, which resizes the next level when the size changes. Both axes are adjusted in one
    // frame, so each subview is set once.
    auto subs = subviews_;
    for (auto& s : subs) {
        const unsigned m = s->autoresizingMask_;
        if (m == UIViewAutoresizingNone) continue;
        CGRect f = s->frame();
        resizeAxis(dw, oldSize.width, m & UIViewAutoresizingFlexibleLeftMargin, m & UIViewAutoresizingFlexibleWidth,
                   m & UIViewAutoresizingFlexibleRightMargin, f.origin.x, f.size.width);
        resizeAxis(dh, oldSize.height, m & UIViewAutoresizingFlexibleTopMargin, m & UIViewAutoresizingFlexibleHeight,
                   m & UIViewAutoresizingFlexibleBottomMargin, f.origin.y, f.size.height);
        s->setFrame(f);
    }
}

CGSize UIView::sizeThatFits(CGSize) const {
    return bounds_.size;
}

// Keeps the frame's origin rather than the center, so the view grows or shrinks from its top left
// corner.
void UIView::sizeToFit() {
    const CGRect f = frame();
    const CGSize s = sizeThatFits(bounds_.size);
    setFrame({f.origin, s});
}

namespace {
// The views waiting for the shown-part pass (main thread, as all layout).
std::vector<UIView*>& shownPartViews() {
    static std::vector<UIView*> views;
    return views;
}
int gLayoutDepth = 0;
uint64_t gShownPartChanges = 0; // grows whenever a view joins or leaves the list
} // namespace

void UIView::layoutIfNeeded() {
    ++gLayoutDepth;
    layoutTree();
    if (--gLayoutDepth > 0) return; // a layoutSubviews laying out a subview: the outer pass runs it
    // A view out of any window (a table's new cell before it goes in) shows nothing; its window's next layout or
    // frame tells the waiting views what they show.
    if (!window()) return;
    runShownPartPass(nullptr, CGRectZero);
}

void UIView::runShownPartPass(const UIView* root, const CGRect& rootShown) {
    if (shownPartViews().empty()) return;
    // Each view may stop waiting (or start others) as it is told; the list is read again after any change.
    thread_local std::vector<UIView*> waiting;
    waiting = shownPartViews();
    const uint64_t listed = gShownPartChanges;
    for (UIView* view : waiting) {
        const auto& current = shownPartViews();
        if (gShownPartChanges != listed && std::find(current.begin(), current.end(), view) == current.end()) continue;
        const CGRect shown = root ? view->shownRectUnder(root, rootShown) : view->shownRect();
        if (!shown.isEmpty()) view->layoutShownPart(shown);
    }
}
void UIView::layoutTree() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    auto subs = subviews_;
    for (auto& s : subs)
        s->layoutTree();
}

void UIView::setWantsShownPartPass(bool wants) {
    if (wants == wantsShownPart_) return;
    wantsShownPart_ = wants;
    ++gShownPartChanges;
    auto& views = shownPartViews();
    if (wants)
        views.push_back(this);
    else
        views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

CGRect UIView::shownRect() const {
    const UIView* top = this;
    while (top->superview_)
        top = top->superview_;
    if (!dynamic_cast<const UIWindow*>(top)) return CGRectZero;
    return shownRectUnder(top, top->bounds());
}

CGRect UIView::shownRectUnder(const UIView* root, const CGRect& rootShown) const {
    CGRect shown = CGRectMake(-1e9, -1e9, 2e9, 2e9);
    for (const UIView* v = this; v; v = v->superview_) {
        if (v->hidden_ || v->alpha_ < 0.01) return CGRectZero;
        if (v == root) return CGRectIntersection(shown, v->convertRectToView(rootShown, this));
        if (v->clips_) shown = CGRectIntersection(shown, v->convertRectToView(v->bounds(), this));
        if (shown.isEmpty()) return CGRectZero;
    }
    return CGRectZero;
}

// ---------------------------------------------------------------- drawing

void UIView::setNeedsDisplay() {
    needsDisplay_ = true;
    noteChange();
}

void UIView::setNeedsDisplayInRect(const CGRect&) {
    setNeedsDisplay();
}

// Views too large to keep their pixels leave needsDisplay_ set after drawing, so a tree holding
// one keeps reporting true.
bool UIView::treeNeedsRender() const {
    if (needsDisplay_ || needsLayout_) return true;
    for (auto& s : subviews_)
        if (s->treeNeedsRender()) return true;
    return false;
}

void UIView::drawBackground(CGContext& ctx, const CGRect& bounds) {
    cairo_t* cr = ctx.cairo();
    if (auto bg = presentedBackgroundColor(); bg && !bg->isClear()) {
        cairo_save(cr);
        roundedRectPath(cr, bounds, layer_->cornerRadius());
        cairo_set_source_rgba(cr, bg->red(), bg->green(), bg->blue(), bg->alpha());
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void UIView::drawOwnContent(CGContext& ctx, const CGRect& bounds) {
    drawBackground(ctx, bounds);
    layer_->drawContents(ctx, bounds);
    const CGFloat scale = ctx.scale() > 0 ? ctx.scale() : 1;
    if (needsDisplay_ || backingScale_ != scale) {
        needsDisplay_ = false;
        contentStale_ = true;
    }
    drawBacking(ctx, bounds, scale);
}

void UIView::drawRect(const CGRect&) {
    // Tells redisplay that the base version ran, which suggests nothing was painted. An override
    // may paint and also call the base, so redisplay checks the pixels too before dropping them.
    baseDrawRectCalled_ = true;
}

namespace {

// A tall view's kept drawing is cut into bands of this many pixel rows: only the bands on screen are drawn and
// kept, so a long post or a tall page holds about a screen of pixels, not its whole height.
constexpr int kTileRows = 512;
constexpr int kTallPixels = 2 * kTileRows;
// Wider than this, a view is drawn straight into the frame each time (no band of it would fit in memory).
constexpr double kMaxBackingWidth = 8192;

bool intersects(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1, double by1) {
    return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}

// Kept pixels are painted one to one: where the transform moves them by a fraction of a pixel (a scroll coasting
// between whole pixels), they go to the nearest whole pixel instead. Resampled, they would blur, and a tall view's
// bands would each fade out at their edges and leave a faint seam where they meet. A scaled or turned transform
// (an animation) is left as it is.
void snapToWholePixels(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    constexpr double kExact = 1e-9;
    if (std::abs(m.xx - 1) > kExact || std::abs(m.yy - 1) > kExact || std::abs(m.xy) > kExact || std::abs(m.yx) > kExact)
        return;
    m.xx = m.yy = 1;
    m.xy = m.yx = 0;
    m.x0 = std::round(m.x0);
    m.y0 = std::round(m.y0);
    cairo_set_matrix(cr, &m);
}

} // namespace

size_t UIView::backingBytes() const {
    size_t bytes = 0;
    for (const auto& tile : tiles_)
        if (tile.surface)
            bytes += size_t(cairo_image_surface_get_stride(tile.surface)) * size_t(cairo_image_surface_get_height(tile.surface));
    return bytes;
}

uint64_t UIView::backingSurfacesMade() {
    return gBackingSurfacesMade;
}

void UIView::releaseBacking() {
    for (auto& tile : tiles_)
        if (tile.surface) cairo_surface_destroy(tile.surface);
    tiles_.clear();
    backingWidth_ = backingHeight_ = 0;
}

void UIView::drawTile(BackingTile& tile, const CGRect& bounds, CGFloat scale) {
    // drawRect goes into a recording first: a band that got no ink (most views draw nothing of their own) gets
    // no pixels at all; one with ink is played into pixels kept from before when there are some.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rcr = cairo_create(recording);
    // The same points-to-pixels transform as the frame's (moved by whole pixel rows), so text lands on the same
    // pixels whether the view is kept in one piece, in bands, or drawn straight into the frame.
    cairo_translate(rcr, 0, -tile.top);
    cairo_scale(rcr, scale, scale);
    {
        CGContext rctx(rcr, scale);
        rctx.translateCTM(-bounds.origin.x, -bounds.origin.y);
        const CGRect band = tiles_.size() == 1
                                ? bounds
                                : CGRectMake(bounds.origin.x, bounds.origin.y + tile.top / scale, bounds.size.width,
                                             tile.height / scale);
        UIGraphicsPushContext(&rctx);
        baseDrawRectCalled_ = false;
        drawRect(band);
        UIGraphicsPopContext();
    }
    cairo_destroy(rcr);
    tile.drawn = true;
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
    if (w <= 0 || h <= 0 || x >= backingWidth_ || y >= tile.height || x + w <= 0 || y + h <= 0) {
        if (tile.surface) cairo_surface_destroy(tile.surface);
        tile.surface = nullptr;
        cairo_surface_destroy(recording);
        return;
    }
    const bool fresh = !tile.surface;
    if (fresh) {
        tile.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, backingWidth_, tile.height);
        ++gBackingSurfacesMade;
        // A picture that cannot be made (out of memory) is never painted: it would put the frame's context in an
        // error state and blank everything drawn after it. The band shows nothing until it can be made.
        if (cairo_surface_status(tile.surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(tile.surface);
            tile.surface = nullptr;
            cairo_surface_destroy(recording);
            return;
        }
    }
    cairo_t* bcr = cairo_create(tile.surface);
    if (!fresh) {
        cairo_set_operator(bcr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(bcr);
        cairo_set_operator(bcr, CAIRO_OPERATOR_OVER);
    }
    cairo_set_source_surface(bcr, recording, 0, 0);
    cairo_paint(bcr);
    cairo_destroy(bcr);
    cairo_surface_destroy(recording);
}

void UIView::drawBacking(CGContext& ctx, const CGRect& bounds, CGFloat scale) {
    const double pw = std::ceil(bounds.size.width * scale), ph = std::ceil(bounds.size.height * scale);
    if (pw < 1 || ph < 1) {
        releaseBacking();
        contentStale_ = false;
        return;
    }
    if (pw > kMaxBackingWidth) {
        // Nothing kept: drawn into the frame, clipped to the view, on every frame that shows it.
        releaseBacking();
        ++displayCount_;
        ctx.saveGState();
        ctx.clipToRect(bounds);
        UIGraphicsPushContext(&ctx);
        drawRect(bounds);
        UIGraphicsPopContext();
        ctx.restoreGState();
        contentStale_ = true;
        return;
    }
    // Kept pixels of another size are stale too. A size animated by a block changes the model at once (and asks
    // for one drawing then) while the frames show the presented size: the drawing a frame made at the animation's
    // first, presented size would otherwise be painted on to the end, cut off where that size ended.
    if (int(pw) != backingWidth_ || int(ph) != backingHeight_) contentStale_ = true;
    if (contentStale_) {
        contentStale_ = false;
        ++displayCount_;
        const int width = int(pw), height = int(ph);
        if (width != backingWidth_ || height != backingHeight_ || tiles_.empty()) {
            releaseBacking();
            backingWidth_ = width;
            backingHeight_ = height;
            const int rows = height <= kTallPixels ? height : kTileRows;
            for (int top = 0; top < height; top += rows)
                tiles_.push_back({top, std::min(rows, height - top), nullptr, false});
        } else {
            for (auto& tile : tiles_)
                tile.drawn = false;
        }
        backingScale_ = scale;
    }
    // Only what the frame shows is drawn: bands outside the clip wait, and those well away from it let go of
    // their pixels.
    cairo_t* cr = ctx.cairo();
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    // A screen (or a band) of slack either way, so a view scrolled just out of sight is not drawn again at once.
    const double margin = std::max({kTileRows / scale, cy1 - cy0, cx1 - cx0});
    const double left = bounds.origin.x, right = left + backingWidth_ / scale;
    for (auto& tile : tiles_) {
        const double top = bounds.origin.y + tile.top / scale, bottom = top + tile.height / scale;
        if (!intersects(left, top, right, bottom, cx0, cy0, cx1, cy1)) {
            if (!intersects(left - margin, top - margin, right + margin, bottom + margin, cx0, cy0, cx1, cy1)) {
                if (tile.surface) cairo_surface_destroy(tile.surface);
                tile.surface = nullptr;
                tile.drawn = false;
            }
            continue;
        }
        if (!tile.drawn) drawTile(tile, bounds, scale);
        if (!tile.surface) continue;
        cairo_save(cr);
        cairo_translate(cr, bounds.origin.x, bounds.origin.y);
        cairo_scale(cr, 1 / scale, 1 / scale);
        snapToWholePixels(cr);
        cairo_set_source_surface(cr, tile.surface, 0, tile.top);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

void UIView::skipOffscreen(bool far) {
    if (needsDisplay_) {
        needsDisplay_ = false;
        contentStale_ = true;
    }
    if (far && !tiles_.empty()) {
        // Drawn again when it comes back; a screen away, it is not worth its pixels.
        releaseBacking();
        contentStale_ = true;
    }
    for (auto& s : subviews_)
        s->skipOffscreen(far);
}

void UIView::drawOverlay(CGContext& ctx, const CGRect& bounds) {
    const CGFloat w = layer_->borderWidth();
    auto color = layer_->borderColor();
    if (w <= 0) return;
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    // A stroke lies half on each side of its path, so the path moves in by half the width. A
    // border of 4 on a path 2 points inside covers 0 to 4, and a corner radius of 10 becomes 8 so
    // that the outer edge still curves at 10.
    CGRect inner = CGRectInset(bounds, w / 2, w / 2);
    roundedRectPath(cr, inner, std::max<CGFloat>(0, layer_->cornerRadius() - w / 2));
    if (color)
        cairo_set_source_rgba(cr, color->red(), color->green(), color->blue(), color->alpha());
    else
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void UIView::render(CGContext& ctx) {
    // Laid out without the process-wide pass: the pass below, over what this drawing shows, is the one that counts,
    // and each other window runs its own when it is drawn.
    ++gLayoutDepth;
    layoutTree();
    --gLayoutDepth;
    if (!shownPartViews().empty()) {
        // What this drawing shows of the tree: the target's extent, in this view's bounds coordinates.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cairo_clip_extents(ctx.cairo(), &x0, &y0, &x1, &y1);
        const CGRect b = bounds();
        runShownPartPass(this, CGRectMake(x0 + b.origin.x, y0 + b.origin.y, x1 - x0, y1 - y0));
    }
    renderTree(ctx, 1);
}

void UIView::renderTree(CGContext& ctx, CGFloat) {
    const CGFloat alpha = presentedAlpha();
    if (hidden_ || alpha <= 0.0) {
        return;
    }
    cairo_t* cr = ctx.cairo();
    const CGRect b = presentedBounds();
    ctx.saveGState();
    const bool group = alpha < 1;
    if (group) cairo_push_group(cr);
    ctx.translateCTM(-b.origin.x, -b.origin.y);
    if (clips_) {
        cairo_new_path(cr);
        roundedRectPath(cr, b, layer_->cornerRadius());
        cairo_clip(cr);
    }
    // A view's own drawing may use the platform's current-context calls (a picture's drawInRect), as drawRect does.
    UIGraphicsPushContext(&ctx);
    drawOwnContent(ctx, b);
    UIGraphicsPopContext();
    for (auto& sub : layer_->sublayers())
        sub->renderInContext(ctx);
    // What the frame shows of this view, in its bounds coordinates: subviews wholly outside it are not drawn.
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    const double reach = std::max(cy1 - cy0, cx1 - cx0);
    auto subs = subviews_;
    for (auto& s : subs) {
        if (s->hidden_) continue;
        const CGRect sb = s->presentedBounds();
        const CGAffineTransform m = toSuperview(s->presentedCenter(), {{0, 0}, sb.size}, s->presentedTransform());
        // Only a view that clips, or has no subviews, is known to draw inside its frame (its standalone layers
        // and its subviews may reach out of it).
        if ((s->clips_ || s->subviews_.empty()) && s->layer_->sublayers().empty()) {
            const CGRect f = applyToRect({{0, 0}, sb.size}, m);
            if (!intersects(f.minX(), f.minY(), f.maxX(), f.maxY(), cx0, cy0, cx1, cy1)) {
                s->skipOffscreen(!intersects(f.minX(), f.minY(), f.maxX(), f.maxY(), cx0 - reach, cy0 - reach,
                                             cx1 + reach, cy1 + reach));
                continue;
            }
        }
        ctx.saveGState();
        ctx.concatCTM(m);
        s->renderTree(ctx, 1);
        ctx.restoreGState();
    }
    drawOverlay(ctx, b);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    ctx.restoreGState();
}

// ---------------------------------------------------------------- hit testing and coordinates

bool UIView::pointInside(CGPoint point, UIEvent*) const {
    return bounds_.contains(point);
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, UIEvent* event) {
    // Uses the stored alpha and geometry, so a view in mid-animation is hit where it is going, not
    // where it appears.
    if (hidden_ || !interaction_ || alpha_ < 0.01) return nullptr;
    // A point outside the view ends the search here, so a subview that sticks out of its parent is
    // not hit there.
    if (!pointInside(point, event)) return nullptr;
    auto subs = subviews_;
    // Goes from last to first because the last subview is painted on top. The full stored bounds,
    // origin included, are used, so the local point is already in the subview's bounds
    // coordinates.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto& s = *it;
        CGPoint local = CGPointApplyAffineTransform(point, invert(toSuperview(s->center_, s->bounds_, s->transform_)));
        if (auto hit = s->hitTest(local, event)) return hit;
    }
    return std::static_pointer_cast<UIView>(weak_from_this().lock());
}

// Joins the steps from this view upwards. The root's own placement is left out, so the result is
// in the root's bounds coordinates, and for a root it is the identity.
CGAffineTransform UIView::transformToRoot() const {
    CGAffineTransform m = CGAffineTransformIdentity;
    const UIView* v = this;
    while (UIView* sup = v->superview_) {
        m = CGAffineTransformConcat(m, toSuperview(v->center_, v->bounds_, v->transform_));
        v = sup;
    }
    return m;
}

namespace {
const UIView* rootOf(const UIView* v) {
    while (UIView* sup = v->superviewPointer())
        v = sup;
    return v;
}
// The root's bounds coordinates to the screen (its frame).
CGAffineTransform rootToScreen(const UIView* root) {
    return toSuperview(root->center(), {{0, 0}, root->bounds().size}, root->transform());
}
} // namespace

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    CGPoint p = CGPointApplyAffineTransform(point, transformToRoot());
    // A null view means the root's bounds coordinates, not the screen's.
    if (!view) return p;
    const UIView* r1 = rootOf(this);
    const UIView* r2 = rootOf(view);
    // Views in separate trees share no root, so the point passes through the screen: out of the
    // first root and into the second.
    if (r1 != r2) {
        p = CGPointApplyAffineTransform(p, rootToScreen(r1));
        p = CGPointApplyAffineTransform(p, invert(rootToScreen(r2)));
    }
    return CGPointApplyAffineTransform(p, invert(view->transformToRoot()));
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    if (!view) return CGPointApplyAffineTransform(point, invert(transformToRoot()));
    return view->convertPointToView(point, this);
}

CGRect UIView::convertRectToView(const CGRect& rect, const UIView* view) const {
    // The steps are joined into one transform and applied once. Boxing the rectangle after each
    // step would let rotations enlarge it again and again.
    CGAffineTransform m = transformToRoot();
    if (view) {
        const UIView* r1 = rootOf(this);
        const UIView* r2 = rootOf(view);
        if (r1 != r2) {
            m = CGAffineTransformConcat(m, rootToScreen(r1));
            m = CGAffineTransformConcat(m, invert(rootToScreen(r2)));
        }
        m = CGAffineTransformConcat(m, invert(view->transformToRoot()));
    }
    return applyToRect(rect, m);
}

CGRect UIView::convertRectFromView(const CGRect& rect, const UIView* view) const {
    if (!view) return applyToRect(rect, invert(transformToRoot()));
    return view->convertRectToView(rect, this);
}

// ---------------------------------------------------------------- responder chain and gestures

std::shared_ptr<UIResponder> UIView::nextResponder() const {
    // A live controller comes before the superview in the chain. The reference is weak, so once
    // the controller is gone the chain falls back to the superview.
    if (auto c = controller_.lock()) return c;
    return superview();
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer belongs to one view at a time, so it leaves its old view first. Adding it twice
    // to the same view has no effect.
    if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
    recognizers_.push_back(recognizer);
    // The view must already be owned by a shared pointer. Inside a constructor the lock gives
    // null, and the recognizer would be told of no view.
    recognizer->setView(std::static_pointer_cast<UIView>(weak_from_this().lock()));
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    (*it)->setView(nullptr);
    recognizers_.erase(it);
}

// ---------------------------------------------------------------- animations

namespace {
tarvel::ui::AnimationBlock* top() {
    return tarvel::ui::currentAnimationBlock();
}
} // namespace

void UIView::beginAnimations(const std::string& animationID, void* context) {
    auto& blocks = tarvel::ui::openAnimationBlocks();
    blocks.emplace_back();
    blocks.back().name = animationID;
    blocks.back().context = context;
    blocks.back().group->begin = tarvel::RunLoop::main().now();
}

void UIView::commitAnimations() {
    auto& blocks = tarvel::ui::openAnimationBlocks();
    // A commit with no open block is ignored.
    if (blocks.empty()) return;
    tarvel::ui::AnimationBlock block = std::move(blocks.back());
    blocks.pop_back();
    auto group = block.group;
    // Replaces the start time set when the block was opened, so time spent inside the block does
    // not eat into the animation.
    group->begin = tarvel::RunLoop::main().now();
    auto didStop = std::move(block.didStop);
    auto completion = std::move(block.completion);
    const bool hasDelegate = block.hasDelegate;
    // Held weakly, so a running animation does not keep the delegate alive. hasDelegate tells a
    // delegate that was never set from one that has died: in the second case didStop is skipped,
    // while completion still runs.
    std::weak_ptr<void> delegate = block.delegate;
    std::string name = block.name;
    void* context = block.context;
    if (didStop || completion) {
        group->stop = [=](bool finished) {
            if (didStop && (!hasDelegate || !delegate.expired())) didStop(name, finished, context);
            if (completion) completion(finished);
        };
    }
    group->schedule();
    noteChange();
}

void UIView::setAnimationDuration(double seconds) {
    // The setters act on the innermost open block and do nothing when none is open. A negative
    // time becomes zero.
    if (auto* b = top()) b->group->duration = std::max(0.0, seconds);
}

void UIView::setAnimationDelay(double seconds) {
    if (auto* b = top()) b->group->delay = std::max(0.0, seconds);
}

void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
    if (auto* b = top()) b->group->curve = curve;
}

void UIView::setAnimationDelegate(const std::shared_ptr<void>& delegate) {
    if (auto* b = top()) {
        b->delegate = delegate;
        b->hasDelegate = delegate != nullptr;
    }
}

void UIView::setAnimationDidStopSelector(
    std::function<void(const std::string& animationID, bool finished, void* context)> didStop) {
    if (auto* b = top()) b->didStop = std::move(didStop);
}

void UIView::setAnimationsEnabled(bool enabled) {
    tarvel::ui::setAnimationsEnabledFlag(enabled);
}

bool UIView::areAnimationsEnabled() {
    return tarvel::ui::animationsEnabled();
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion) {
    animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, unsigned options,
                                 const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion) {
    beginAnimations();
    setAnimationDuration(duration);
    setAnimationDelay(delay);
    // The curve sits in bits 16 and 17 of the options: 2 << 16 selects ease out, and options of 0
    // fall to ease in and out.
    switch ((options >> 16) & 3) {
    case 1:
        setAnimationCurve(UIViewAnimationCurveEaseIn);
        break;
    case 2:
        setAnimationCurve(UIViewAnimationCurveEaseOut);
        break;
    case 3:
        setAnimationCurve(UIViewAnimationCurveLinear);
        break;
    default:
        setAnimationCurve(UIViewAnimationCurveEaseInOut);
    }
    // Set before the animations run, while this block is surely the innermost. Blocks opened
    // inside the callback must be committed there, because the commit below closes whichever is on
    // top. With no callback the block is still committed, so it does not stay open.
    if (auto* b = top()) b->completion = std::move(completion);
    if (animations) animations();
    commitAnimations();
}
