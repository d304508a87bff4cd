/*
 * Stores a tab entry's badge and pictures and reports changes through itemDidChange(), so the bar
 * can redraw; an equal badge value reports nothing, and a null unselected picture keeps the
 * present one.
 */
#include "Platform/UI/UITabBarItem.h"

UITabBarItem::UITabBarItem(const std::string& title, const UIImagePtr& image, int tag) {
    setTitle(title);
    setImage(image);
    setTag(tag);
}

void UITabBarItem::setBadgeValue(std::optional<std::string> value) {
    if (badge_ == value) return;
    badge_ = std::move(value);
    itemDidChange();
}

void UITabBarItem::setFinishedSelectedImage(const UIImagePtr& selected, const UIImagePtr& unselected) {
    selectedImage_ = selected;
    if (unselected) UIBarItem::setImage(unselected);
    itemDidChange();
}
