#pragma once

#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/CATransform3D.h"

#include <memory>
#include <string>
#include <vector>

class UIView;
class CGContext;

// How a layer's contents picture sits in its bounds.
inline const std::string kCAGravityResize = "resize";
inline const std::string kCAGravityResizeAspect = "resizeAspect";
inline const std::string kCAGravityResizeAspectFill = "resizeAspectFill";
inline const std::string kCAGravityCenter = "center";
inline const std::string kCAGravityTop = "top";
inline const std::string kCAGravityBottom = "bottom";
inline const std::string kCAGravityLeft = "left";
inline const std::string kCAGravityRight = "right";

// The drawn side of a view (border, corner radius, contents picture, transform), or a standalone layer added as a
// sublayer (a rotating arrow). A view's layer forwards its geometry, opacity and transform to the view, so both
// names reach the same value. Changes to a standalone layer animate implicitly (CATransaction's duration, 0.25 s
// unless set) unless actions are disabled; a view's layer animates only inside a view animation block.
class CALayer : public tarvel::ui::Animatable, public std::enable_shared_from_this<CALayer> {
public:
    CALayer() = default;
    static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }
    ~CALayer() override;

    UIView* view() const { return view_; }

    CGRect frame() const;
    void setFrame(const CGRect& frame);
    CGRect bounds() const;
    void setBounds(const CGRect& bounds);
    CGPoint position() const;
    void setPosition(CGPoint position);
    CATransform3D transform() const;
    void setTransform(const CATransform3D& transform);
    float opacity() const;
    void setOpacity(float opacity);
    bool isHidden() const;
    void setHidden(bool hidden);
    bool masksToBounds() const;
    void setMasksToBounds(bool masks);
    UIColorPtr backgroundColor() const;
    void setBackgroundColor(const UIColorPtr& color);

    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat r) { cornerRadius_ = r; }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat w) { borderWidth_ = w; }
    UIColorPtr borderColor() const { return borderColor_; }
    void setBorderColor(const UIColorPtr& c) { borderColor_ = c; }

    UIImagePtr contents() const { return contents_; }
    void setContents(const UIImagePtr& image) { contents_ = image; }
    const std::string& contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(const std::string& g) { contentsGravity_ = g; }
    CGFloat contentsScale() const { return contentsScale_; }
    void setContentsScale(CGFloat s) { contentsScale_ = s > 0 ? s : 1; }

    // Standalone sublayers (drawn above the owner's own content, below its subviews).
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index);
    void removeFromSuperlayer();
    std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }

    // The values on screen now (animations in flight included).
    CGPoint presentedPosition() const;
    CGRect presentedBounds() const;
    CATransform3D presentedTransform() const;
    float presentedOpacity() const;

    // Draws a standalone layer (and its sublayers) in its superlayer's coordinates.
    void renderInContext(CGContext& ctx) const;
    // The contents picture, border and corner radius of any layer, into `bounds`.
    void drawContents(CGContext& ctx, const CGRect& bounds) const;

    void removeAllAnimations() { Animatable::removeAllAnimations(); }

private:
    friend class UIView;
    enum Key { kPosition = 100, kBounds, kTransform, kOpacity };
    void change(int key, const tarvel::ui::AnimValue& from, const tarvel::ui::AnimValue& to);

    UIView* view_ = nullptr; // the view that owns this layer; cleared when the view goes away
    std::weak_ptr<CALayer> superlayer_;
    std::vector<std::shared_ptr<CALayer>> sublayers_;

    CGPoint position_{};
    CGRect bounds_{};
    CATransform3D transform_{};
    float opacity_ = 1;
    bool hidden_ = false;
    bool masks_ = false;
    UIColorPtr background_;

    CGFloat cornerRadius_ = 0;
    CGFloat borderWidth_ = 0;
    UIColorPtr borderColor_;
    UIImagePtr contents_;
    std::string contentsGravity_ = kCAGravityResize;
    CGFloat contentsScale_ = 1;
};

// Groups layer changes: their implicit animations' duration, or none at all.
class CATransaction {
public:
    static void begin();
    static void commit();
    static void setAnimationDuration(double seconds);
    static double animationDuration();
    static void setDisableActions(bool disable);
    static bool disableActions();
};
