#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UIDefines.h"
#include "Platform/UI/UIResponder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGContext;
typedef struct _cairo_surface cairo_surface_t;
class UIGestureRecognizer;
class UIWindow;

// A rectangle on screen with a tree of subviews. Subviews are owned (shared_ptr); the superview is not (weak).
// Geometry is kept as center, bounds and transform, as the platform does: frame is derived from them. The model
// values are final at once inside animation blocks; drawing uses the presented values (see Animation.h).
//
// Make views with std::make_shared, never on the stack: the tree hands out shared_ptrs. A constructor may add
// subviews to the view it builds.
class UIView : public UIResponder, public tarvel::ui::Animatable {
public:
    UIView();
    explicit UIView(const CGRect& frame);
    ~UIView() override;

    // The name the tree dump and the interface files use.
    virtual std::string className() const { return "UIView"; }

    // --- geometry
    CGRect frame() const;
    virtual void setFrame(const CGRect& frame);
    CGRect bounds() const { return bounds_; }
    virtual void setBounds(const CGRect& bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return transform_; }
    void setTransform(const CGAffineTransform& transform);

    // What is on screen now: the model values with the animations in flight applied.
    CGPoint presentedCenter() const;
    CGRect presentedBounds() const;
    CGAffineTransform presentedTransform() const;
    CGFloat presentedAlpha() const;
    UIColorPtr presentedBackgroundColor() const;
    CGRect presentedFrame() const;

    // --- appearance
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    UIColorPtr backgroundColor() const { return background_; }
    virtual void setBackgroundColor(const UIColorPtr& color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return clips_; }
    void setClipsToBounds(bool clips) { clips_ = clips; }
    UIViewContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(UIViewContentMode mode);
    bool clearsContextBeforeDrawing() const { return clearsContext_; }
    void setClearsContextBeforeDrawing(bool c) { clearsContext_ = c; }
    const std::shared_ptr<CALayer>& layer() const { return layer_; }

    // --- interaction
    bool isUserInteractionEnabled() const { return interaction_; }
    void setUserInteractionEnabled(bool enabled) { interaction_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool e) { multipleTouch_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Depth-first, this view first, subviews in order.
    std::shared_ptr<UIView> viewWithTag(int tag);

    // The name this view had in its interface file (its outlet or id), empty for views made in code. Tree dumps
    // and scripted input find views by it.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

    // --- tree
    std::shared_ptr<UIView> superview() const;
    // The superview without taking a reference (valid while the tree holds the view).
    UIView* superviewPointer() const { return superview_; }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window the view is in, or nil.
    virtual std::shared_ptr<UIWindow> window() const;
    // Takes the view out of its old superview first; the last added is on top.
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, size_t index);
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    void exchangeSubviewAtIndex(size_t index1, size_t index2);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;

    // Hooks around tree changes.
    virtual void willMoveToSuperview(UIView* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(UIWindow* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(UIView* subview) { (void)subview; }
    virtual void willRemoveSubview(UIView* subview) { (void)subview; }

    // --- resizing and layout
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();
    // Runs at the next layout pass (layoutIfNeeded, drawing a frame) after setNeedsLayout or a size change.
    virtual void layoutSubviews() {}
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view (when asked) and then its subtree; then the shown-part pass (below).
    void layoutIfNeeded();

    // --- content made where it shows
    // A view that makes some of its content only once that part is in sight (the pictures of a long text) asks
    // for the shown-part pass while it waits. After every layout pass (layoutIfNeeded, each frame, each dump) each
    // such view in a window hears, through layoutShownPart, what part of it the window shows now; scrolling moves
    // that part without laying the view out again, so the pass asks every time. render() on any view tells the
    // waiting views of its tree what that drawing shows of them (a picture of a whole tall view).
    void setWantsShownPartPass(bool wants);
    bool wantsShownPartPass() const { return wantsShownPart_; }
    virtual void layoutShownPart(const CGRect& shown) { (void)shown; }
    // The part of this view, in its bounds coordinates, that its window shows through every clipping superview
    // (the window's own bounds included); empty when the view is in no window or hidden. Not limited by the view's
    // own bounds unless it clips: what it places outside them shows too.
    CGRect shownRect() const;

    // --- drawing
    // Draws the view's own content into the current context (UIGraphicsGetCurrentContext), in bounds coordinates.
    // Called at the first display and after each setNeedsDisplay (or a change of size or pixel scale); what it
    // drew is kept and shown on later frames.
    virtual void drawRect(const CGRect& rect);
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const CGRect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    // How many times drawRect ran (tests, tree dumps).
    int displayCount() const { return displayCount_; }
    // Bytes of pixels the view keeps of its own drawing now (tests, benchmarks).
    size_t backingBytes() const;
    // Pixel buffers made for kept drawings so far, all views together (tests: a redraw at the same size makes
    // none).
    static uint64_t backingSurfacesMade();
    // Lays out and draws the whole tree into ctx, this view's bounds origin at ctx's origin, with presented
    // values, alpha, transforms, clipping, corner radius and borders. ctx carries the pixel scale.
    void render(CGContext& ctx);
    // Whether anything in the tree asked to be laid out or redrawn since the last render (hosts redraw then).
    bool treeNeedsRender() const;
    // Grows with every change that can alter what any view tree shows (geometry, appearance, tree, redraw
    // requests); a host compares it with the value at its last frame. Animations in flight are reported by
    // tarvel::ui::Animatable::anyAnimating().
    static uint64_t changeCount();
    static void noteChange();

    // --- hit testing and coordinates
    virtual bool pointInside(CGPoint point, UIEvent* event) const;
    // The frontmost, deepest view under the point (in this view's coordinates), skipping hidden, nearly
    // transparent (alpha < 0.01) and non-interactive views; a point outside this view never reaches subviews.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, UIEvent* event);
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(const CGRect& rect, const UIView* view) const;
    CGRect convertRectFromView(const CGRect& rect, const UIView* view) const;
    CGPoint convertPoint(CGPoint point, const std::shared_ptr<UIView>& toView) const {
        return convertPointToView(point, toView.get());
    }
    CGRect convertRect(const CGRect& rect, const std::shared_ptr<UIView>& toView) const {
        return convertRectToView(rect, toView.get());
    }
    // The transform from this view's bounds coordinates to the window's (or the root's) coordinates.
    CGAffineTransform transformToRoot() const;

    // --- responder chain: the view's controller when it has one, else the superview.
    std::shared_ptr<UIResponder> nextResponder() const override;
    void setController(const std::shared_ptr<UIResponder>& controller) { controller_ = controller; }
    std::shared_ptr<UIResponder> controller() const { return controller_.lock(); }

    // --- gestures
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Called by nib loading once the whole file is built and its outlets are bound.
    virtual void awakeFromNib() {}

    // --- animations (the block form and the begin/commit form share one implementation)
    static void beginAnimations(const std::string& animationID = "", void* context = nullptr);
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool) {}
    // The delegate is not kept alive: the stop call is dropped when it is gone by then.
    static void setAnimationDelegate(const std::shared_ptr<void>& delegate);
    static void setAnimationDidStopSelector(
        std::function<void(const std::string& animationID, bool finished, void* context)> didStop);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = nullptr);
    static void animateWithDuration(double duration, double delay, unsigned options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = nullptr);

protected:
    // Lays out subviews after a size change, by their autoresizing masks.
    void resizeSubviewsWithOldSize(CGSize oldSize);
    // Draws the view's own content (background, contents, drawRect) in bounds coordinates.
    virtual void drawOwnContent(CGContext& ctx, const CGRect& bounds);
    // The background colour (rounded by the layer's corner radius); part of drawOwnContent.
    virtual void drawBackground(CGContext& ctx, const CGRect& bounds);
    // Draws above the subviews (borders, a scroll indicator, a section index).
    virtual void drawOverlay(CGContext& ctx, const CGRect& bounds);

    enum AnimKey { kCenter = 1, kBounds, kTransform, kAlpha, kBackground };

private:
    friend class CALayer;
    void detachFromSuperview(bool notify);
    void insertAt(const std::shared_ptr<UIView>& view, size_t index);
    void moveToWindow(UIWindow* oldWindow, UIWindow* newWindow);
    void renderTree(CGContext& ctx, CGFloat parentAlpha);
    void layoutTree();
    // What shows of this view when `root` (this view or a superview of it) shows `rootShown` of itself; empty when
    // root is neither or a view between them is hidden.
    CGRect shownRectUnder(const UIView* root, const CGRect& rootShown) const;
    static void runShownPartPass(const UIView* root, const CGRect& rootShown);

    // Not owned: a superview clears it in its destructor. A raw pointer lets a view build its subviews in its
    // own constructor, before any shared_ptr owns it.
    UIView* superview_ = nullptr;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIResponder> controller_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    std::shared_ptr<CALayer> layer_;

    CGPoint center_{};
    CGRect bounds_{};
    CGAffineTransform transform_{};
    CGFloat alpha_ = 1;
    bool hidden_ = false;
    UIColorPtr background_;
    bool opaque_ = true;
    bool clips_ = false;
    UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
    bool clearsContext_ = true;
    bool interaction_ = true;
    bool multipleTouch_ = false;
    bool exclusiveTouch_ = false;
    int tag_ = 0;
    std::string identifier_;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool wantsShownPart_ = false;
    bool needsDisplay_ = true;
    int displayCount_ = 0;
    // What drawRect drew last, at backingScale_ pixels per point, kept in bands of pixel rows (one band unless
    // the view is tall). A band is drawn when it first shows, kept while it is on screen or near it, and has no
    // pixels when nothing was drawn into it.
    struct BackingTile {
        int top = 0;    // first pixel row
        int height = 0; // pixel rows
        cairo_surface_t* surface = nullptr;
        bool drawn = false;
    };
    void drawBacking(CGContext& ctx, const CGRect& bounds, CGFloat scale);
    void drawTile(BackingTile& tile, const CGRect& bounds, CGFloat scale);
    void releaseBacking();
    // The view was left out of a frame (outside what the frame shows): its requests are kept for the frame that
    // shows it, and its pixels go when it is far from the screen.
    void skipOffscreen(bool far);
    std::vector<BackingTile> tiles_;
    int backingWidth_ = 0, backingHeight_ = 0;
    CGFloat backingScale_ = 0;
    bool contentStale_ = true;
    bool baseDrawRectCalled_ = false;
};

using UIViewPtr = std::shared_ptr<UIView>;
