#pragma once

#include <functional>
#include <memory>
#include <string>

class UIView;
class UIBarButtonItem;

// What a navigation bar shows while a screen is on top: its title (or a title view in its place), a left and a
// right item, and the back button the next screen shows for it. A controller's title feeds the title.
class UINavigationItem : public std::enable_shared_from_this<UINavigationItem> {
public:
    UINavigationItem() = default;
    explicit UINavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::shared_ptr<UIView>& titleView() const { return titleView_; }
    void setTitleView(const std::shared_ptr<UIView>& view);

    const std::shared_ptr<UIBarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated = false);
    const std::shared_ptr<UIBarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated = false);
    // The button the bar shows for this item when another screen is pushed over it (its title is used; its
    // action is not: the back button always goes back).
    const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides, bool animated = false);

    // The bar showing the item relays itself out when any of this changes (set by the bar).
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed() {
        if (changed_) changed_();
    }

    std::string title_;
    std::shared_ptr<UIView> titleView_;
    std::shared_ptr<UIBarButtonItem> left_, right_, back_;
    bool hidesBack_ = false;
    std::function<void()> changed_;
};

using UINavigationItemPtr = std::shared_ptr<UINavigationItem>;
