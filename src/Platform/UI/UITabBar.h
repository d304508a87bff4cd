#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIControl.h"

#include <functional>
#include <memory>
#include <vector>

class UITabBarItem;
class UILabel;
class UIImageView;

// The entry of one item on a tab bar: its picture over its title, and the item's badge at the top right.
class UITabBarButton : public UIControl {
public:
    UITabBarButton();
    std::string className() const override { return "UITabBarButton"; }

    void show(const UITabBarItem& item, bool selected, const UIColorPtr& tint);
    const std::shared_ptr<UIImageView>& imageView() const { return image_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return title_; }
    // Hidden while the item has no badge.
    const std::shared_ptr<UILabel>& badgeLabel() const { return badge_; }
    void layoutSubviews() override;

protected:
    void drawOwnContent(CGContext& ctx, const CGRect& bounds) override;

private:
    std::shared_ptr<UIImageView> image_;
    std::shared_ptr<UILabel> title_;
    std::shared_ptr<UILabel> badge_;
    UIColorPtr tint_;
};

// The 49-point bar of a tab bar controller: one entry per item, side by side, the selected one lit in the tint
// colour. A tap on an entry goes to the tap handler (the tab bar controller decides whether it selects).
class UITabBar : public UIView {
public:
    static constexpr CGFloat kHeight = 49;

    UITabBar();
    explicit UITabBar(const CGRect& frame);
    std::string className() const override { return "UITabBar"; }

    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool animated = false);
    std::shared_ptr<UITabBarItem> selectedItem() const { return selected_.lock(); }
    void setSelectedItem(const std::shared_ptr<UITabBarItem>& item);

    UIColorPtr tintColor() const { return tint_; }
    void setTintColor(const UIColorPtr& color);
    UIColorPtr selectedImageTintColor() const { return selectedTint_; }
    void setSelectedImageTintColor(const UIColorPtr& color);
    UIImagePtr backgroundImage() const { return background_; }
    void setBackgroundImage(const UIImagePtr& image);

    // The user tapped the entry of the item at `index`.
    void setTapHandler(std::function<void(size_t index)> handler) { tapped_ = std::move(handler); }
    // The entries on show, in item order.
    const std::vector<std::shared_ptr<UITabBarButton>>& buttons() const { return buttons_; }

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;

protected:
    void drawOwnContent(CGContext& ctx, const CGRect& bounds) override;

private:
    void refresh();

    std::vector<std::shared_ptr<UITabBarItem>> items_;
    std::vector<std::shared_ptr<UITabBarButton>> buttons_;
    std::weak_ptr<UITabBarItem> selected_;
    UIColorPtr tint_;
    UIColorPtr selectedTint_;
    UIImagePtr background_;
    std::function<void(size_t)> tapped_;
};

using UITabBarPtr = std::shared_ptr<UITabBar>;
