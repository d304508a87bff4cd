#pragma once

#include "Platform/UI/UIBarButtonItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// One entry of a tab bar: a title and a picture, and a badge ("New", a count) shown at its top right corner
// while it has a value. The tab bar showing the item redraws it when any of these change.
class UITabBarItem : public UIBarItem {
public:
    UITabBarItem() = default;
    UITabBarItem(const std::string& title, const UIImagePtr& image, int tag);

    const std::optional<std::string>& badgeValue() const { return badge_; }
    // nil takes the badge away.
    void setBadgeValue(std::optional<std::string> value);
    void setBadgeValue(const char* value) { setBadgeValue(value ? std::optional<std::string>(value) : std::nullopt); }
    UIImagePtr selectedImage() const { return selectedImage_; }
    // The pictures for the selected and the other state (a tab bar tints the plain image otherwise).
    void setFinishedSelectedImage(const UIImagePtr& selected, const UIImagePtr& unselected);

    // The tab bar refreshes its entry through this (set by the bar).
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

protected:
    void itemDidChange() override {
        if (changed_) changed_();
    }

private:
    std::optional<std::string> badge_;
    UIImagePtr selectedImage_;
    std::function<void()> changed_;
};

using UITabBarItemPtr = std::shared_ptr<UITabBarItem>;
