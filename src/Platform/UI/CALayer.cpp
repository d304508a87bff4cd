/*
 * Holds a layer's geometry, opacity and look, animates changes to them and draws standalone layers
 * through cairo. The geometry accessors have two paths: a layer that belongs to a view passes the
 * call to the view, a standalone one uses its own fields. An animated setter calls change() while
 * the field still holds the old value and then writes the new one, so the field is the final value
 * and the presented getters give the one on screen. change() takes the duration, and whether to
 * animate, from the transaction stack. Drawing reads the presented values and recurses into the
 * sublayers.
 */
#include "Platform/UI/CALayer.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>

using tarvel::ui::AnimValue;

namespace {

struct TransactionState {
    double duration = 0.25;
    bool disable = false;
};

std::vector<TransactionState>& transactions() {
    static std::vector<TransactionState> t;
    return t;
}

// With no transaction open this returns a fallback reset to the defaults, so a duration or disable
// flag set outside begin and commit is gone by the next call.
TransactionState& currentTransaction() {
    static TransactionState implicitOne;
    auto& t = transactions();
    if (t.empty()) {
        implicitOne = {};
        return implicitOne;
    }
    return t.back();
}

// A gravity that matches none of the names is treated like kCAGravityResize: the picture is
// stretched to fill.
UIViewContentMode modeForGravity(const std::string& g) {
    if (g == kCAGravityResizeAspect) return UIViewContentModeScaleAspectFit;
    if (g == kCAGravityResizeAspectFill) return UIViewContentModeScaleAspectFill;
    if (g == kCAGravityCenter) return UIViewContentModeCenter;
    if (g == kCAGravityTop) return UIViewContentModeTop;
    if (g == kCAGravityBottom) return UIViewContentModeBottom;
    if (g == kCAGravityLeft) return UIViewContentModeLeft;
    if (g == kCAGravityRight) return UIViewContentModeRight;
    return UIViewContentModeScaleToFill;
}

} // namespace

void CATransaction::begin() {
    // The new entry is a copy of the enclosing one, so a nested transaction inherits its settings
    // and commit brings the outer ones back.
    transactions().push_back(currentTransaction());
}
void CATransaction::commit() {
    if (!transactions().empty()) transactions().pop_back();
}
void CATransaction::setAnimationDuration(double seconds) {
    currentTransaction().duration = std::max(0.0, seconds);
}
double CATransaction::animationDuration() {
    return currentTransaction().duration;
}
void CATransaction::setDisableActions(bool disable) {
    currentTransaction().disable = disable;
}
bool CATransaction::disableActions() {
    return currentTransaction().disable;
}

CALayer::~CALayer() {
    for (auto& s : sublayers_)
        if (s) s->superlayer_.reset();
}

void CALayer::change(int key, const AnimValue& from, const AnimValue& to) {
    // An open view animation block takes precedence over the implicit animation. With actions or
    // animations switched off, propertyWillChange still has to run so that a running animation of
    // the key heads for the new value.
    if (tarvel::ui::currentAnimationBlock() || CATransaction::disableActions() || !tarvel::ui::animationsEnabled()) {
        propertyWillChange(key, from, to);
    } else {
        auto g = std::make_shared<tarvel::ui::AnimationGroup>();
        g->begin = tarvel::RunLoop::main().now();
        g->duration = CATransaction::animationDuration();
        g->curve = UIViewAnimationCurveLinear;
        // Starting from the value on screen avoids a jump: if x is halfway from 0 to 100 when 200
        // is set, the new animation runs from 50 to 200.
        AnimValue start = presented(key).value_or(from);
        addAnimation(key, start, to, g);
        g->schedule();
    }
    UIView::noteChange();
}

CGRect CALayer::frame() const {
    if (view_) return view_->frame();
    return CGRectMake(position_.x - bounds_.size.width / 2, position_.y - bounds_.size.height / 2, bounds_.size.width,
                      bounds_.size.height);
}

void CALayer::setFrame(const CGRect& frame) {
    if (view_) return view_->setFrame(frame);
    // Frame {10, 20, 100, 40} becomes position {60, 40} and size 100 x 40. frame() does the
    // reverse, and neither takes the transform into account.
    setPosition({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    setBounds({bounds_.origin, frame.size});
}

CGRect CALayer::bounds() const {
    return view_ ? view_->bounds() : bounds_;
}

void CALayer::setBounds(const CGRect& bounds) {
    if (view_) return view_->setBounds(bounds);
    change(kBounds, bounds_, bounds);
    bounds_ = bounds;
}

CGPoint CALayer::position() const {
    return view_ ? view_->center() : position_;
}

void CALayer::setPosition(CGPoint position) {
    if (view_) return view_->setCenter(position);
    change(kPosition, position_, position);
    position_ = position;
}

CATransform3D CALayer::transform() const {
    return view_ ? CATransform3DMakeAffineTransform(view_->transform()) : transform_;
}

void CALayer::setTransform(const CATransform3D& transform) {
    if (view_) return view_->setTransform(CATransform3DGetAffineTransform(transform));
    change(kTransform, transform_, transform);
    transform_ = transform;
}

float CALayer::opacity() const {
    return view_ ? float(view_->alpha()) : opacity_;
}

void CALayer::setOpacity(float opacity) {
    if (view_) return view_->setAlpha(opacity);
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    // Passed as a double because presentedOpacity reads a double back; std::get throws if the
    // variant holds another type.
    change(kOpacity, double(opacity_), double(opacity));
    opacity_ = opacity;
}

bool CALayer::isHidden() const {
    return view_ ? view_->isHidden() : hidden_;
}

void CALayer::setHidden(bool hidden) {
    if (view_) return view_->setHidden(hidden);
    hidden_ = hidden;
    UIView::noteChange();
}

bool CALayer::masksToBounds() const {
    return view_ ? view_->clipsToBounds() : masks_;
}

void CALayer::setMasksToBounds(bool masks) {
    if (view_) return view_->setClipsToBounds(masks);
    masks_ = masks;
}

UIColorPtr CALayer::backgroundColor() const {
    return view_ ? view_->backgroundColor() : background_;
}

void CALayer::setBackgroundColor(const UIColorPtr& color) {
    if (view_) return view_->setBackgroundColor(color);
    background_ = color;
    UIView::noteChange();
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) {
    insertSublayer(layer, sublayers_.size());
}

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index) {
    if (!layer || layer.get() == this || layer->view_) return; // a view's layer moves with its view
    auto keep = layer;
    layer->removeFromSuperlayer();
    // The index is clamped after the removal above, since the layer may already be in this list.
    // Moving A to index 2 in [A, B, C] first leaves [B, C], then gives [B, C, A].
    sublayers_.insert(sublayers_.begin() + std::min(index, sublayers_.size()), layer);
    layer->superlayer_ = weak_from_this();
    UIView::noteChange();
}

void CALayer::removeFromSuperlayer() {
    auto sup = superlayer_.lock();
    if (!sup) return;
    // The parent's list may hold the last reference to this layer, and superlayer_ is still
    // written after the erase.
    auto keep = shared_from_this();
    auto& list = sup->sublayers_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    superlayer_.reset();
    UIView::noteChange();
}

CGPoint CALayer::presentedPosition() const {
    if (view_) return view_->presentedCenter();
    auto v = presented(kPosition);
    return v ? std::get<CGPoint>(*v) : position_;
}

CGRect CALayer::presentedBounds() const {
    if (view_) return view_->presentedBounds();
    auto v = presented(kBounds);
    return v ? std::get<CGRect>(*v) : bounds_;
}

CATransform3D CALayer::presentedTransform() const {
    if (view_) return CATransform3DMakeAffineTransform(view_->presentedTransform());
    auto v = presented(kTransform);
    return v ? std::get<CATransform3D>(*v) : transform_;
}

float CALayer::presentedOpacity() const {
    if (view_) return float(view_->presentedAlpha());
    auto v = presented(kOpacity);
    return v ? float(std::get<double>(*v)) : opacity_;
}

void CALayer::drawContents(CGContext& ctx, const CGRect& bounds) const {
    if (!contents_) return;
    ctx.saveGState();
    ctx.clipToRect(bounds);
    ctx.drawImage(*contents_, bounds, modeForGravity(contentsGravity_));
    ctx.restoreGState();
}

void CALayer::renderInContext(CGContext& ctx) const {
    if (view_ || hidden_) return;
    const float alpha = presentedOpacity();
    if (alpha <= 0) return;
    cairo_t* cr = ctx.cairo();
    const CGRect b = presentedBounds();
    const CGPoint p = presentedPosition();
    ctx.saveGState();
    // Moves the centre to the origin so that the transform turns and scales around it, then moves
    // it to the position. With size 100 x 40, position {60, 40} and no transform, the corner {0,
    // 0} goes to {-50, -20} and ends at {10, 20}.
    CGAffineTransform m = CGAffineTransformMakeTranslation(-b.size.width / 2, -b.size.height / 2);
    m = CGAffineTransformConcat(m, CATransform3DGetAffineTransform(presentedTransform()));
    m = CGAffineTransformConcat(m, CGAffineTransformMakeTranslation(p.x, p.y));
    ctx.concatCTM(m);
    const bool group = alpha < 1;
    // A translucent layer is drawn opaque into a group and blended once at the end. Fading the
    // parts one by one would let the background show through the sublayers. The pop below must
    // match this push.
    if (group) cairo_push_group(cr);
    const CGRect local = {{0, 0}, b.size};
    if (masks_) ctx.clipToRect(local);
    if (background_ && !background_->isClear()) {
        ctx.setFillColor(*background_);
        if (cornerRadius_ > 0) {
            ctx.beginPath();
            ctx.addRoundedRect(local, cornerRadius_);
            ctx.fillPath();
        } else {
            ctx.fillRect(local);
        }
    }
    drawContents(ctx, local);
    for (auto& s : sublayers_)
        s->renderInContext(ctx);
    if (borderWidth_ > 0) {
        ctx.setStrokeColor(borderColor_ ? *borderColor_ : UIColor(0, 0, 0, 1));
        ctx.setLineWidth(borderWidth_);
        ctx.beginPath();
        // A stroke is centred on its path, so the inset of half the width keeps the border inside
        // the bounds.
        ctx.addRoundedRect(CGRectInset(local, borderWidth_ / 2, borderWidth_ / 2), cornerRadius_);
        ctx.strokePath();
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    ctx.restoreGState();
}
