#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIView.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class UILabel;
class UINavigationItem;
class UINavigationButton;

enum UIBarStyle {
    UIBarStyleDefault = 0,
    UIBarStyleBlack = 1,
    UIBarStyleBlackOpaque = 1,
    UIBarStyleBlackTranslucent = 2,
};

enum UIBarMetrics {
    UIBarMetricsDefault,
    UIBarMetricsLandscapePhone,
};

// The 44-point bar at the top of a navigation controller. It shows the top item of its stack: the title (or the
// item's title view) centred in the bar and kept clear of the side items, the left item (or, when there is none
// and the item does not hide it, a back button titled after the item below), and the right item. The background
// is the picture set for the default metrics (its own, else the one every bar shares), else the tint colour
// (the bar style's colour when no tint is set).
class UINavigationBar : public UIView {
public:
    static constexpr CGFloat kHeight = 44;

    UINavigationBar();
    explicit UINavigationBar(const CGRect& frame);
    ~UINavigationBar() override;
    std::string className() const override { return "UINavigationBar"; }

    UIBarStyle barStyle() const { return style_; }
    void setBarStyle(UIBarStyle style);
    bool isTranslucent() const { return translucent_ || style_ == UIBarStyleBlackTranslucent; }
    void setTranslucent(bool translucent);
    UIColorPtr tintColor() const { return tint_; }
    void setTintColor(const UIColorPtr& color);
    void setBackgroundImage(const UIImagePtr& image, UIBarMetrics metrics);
    // The bar's own picture, else the shared one.
    UIImagePtr backgroundImageForBarMetrics(UIBarMetrics metrics) const;

    // What every bar shows unless it has its own (the appearance all bars share).
    struct Appearance {
        std::map<UIBarMetrics, UIImagePtr> backgroundImages;
        UIColorPtr tintColor;
        void setBackgroundImage(const UIImagePtr& image, UIBarMetrics metrics);
        void setTintColor(const UIColorPtr& color);
    };
    static Appearance& appearance();

    // --- the stack of items (a navigation controller keeps it in step with its screens)
    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated = false);
    void pushNavigationItem(const std::shared_ptr<UINavigationItem>& item, bool animated = false);
    std::shared_ptr<UINavigationItem> popNavigationItemAnimated(bool animated = false);
    std::shared_ptr<UINavigationItem> topItem() const;
    std::shared_ptr<UINavigationItem> backItem() const;

    // Called when the back button is tapped (the navigation controller pops). Without it the bar pops its
    // own top item.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    // The back button on show now, or nil.
    std::shared_ptr<UINavigationButton> backButton() const;
    // The views on show now for the left item (or back button), the title and the right item (nil when none).
    std::shared_ptr<UIView> leftView() const { return left_.lock(); }
    std::shared_ptr<UIView> rightView() const { return right_.lock(); }
    std::shared_ptr<UIView> titleView() const { return title_.lock(); }
    // The label the bar uses when the top item has no title view.
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;

protected:
    void drawOwnContent(CGContext& ctx, const CGRect& bounds) override;

private:
    void itemsChanged();
    void rebuild();
    UIColorPtr effectiveTint() const;

    UIBarStyle style_ = UIBarStyleDefault;
    bool translucent_ = false;
    UIColorPtr tint_;
    std::map<UIBarMetrics, UIImagePtr> backgrounds_;
    std::vector<std::shared_ptr<UINavigationItem>> items_;
    std::function<void()> backAction_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UINavigationButton> back_;
    std::weak_ptr<UIView> left_, right_, title_;
};

using UINavigationBarPtr = std::shared_ptr<UINavigationBar>;
