/*
 * Stores what a navigation item shows, then runs the change handler so the bar can lay itself out
 * again.
 */
#include "Platform/UI/UINavigationItem.h"

#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIView.h"

void UINavigationItem::setTitle(const std::string& title) {
    if (title_ == title) return;
    title_ = title;
    changed();
}

void UINavigationItem::setTitleView(const std::shared_ptr<UIView>& view) {
    if (titleView_ == view) return;
    // The handler is not told which view went, so the old one is taken off screen here before its
    // pointer is dropped.
    if (titleView_) titleView_->removeFromSuperview();
    titleView_ = view;
    changed();
}

void UINavigationItem::setLeftBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool) {
    if (left_ == item) return;
    left_ = item;
    changed();
}

void UINavigationItem::setRightBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool) {
    if (right_ == item) return;
    right_ = item;
    changed();
}

// Has no equality check: setting the same button again still runs the handler.
void UINavigationItem::setBackBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    back_ = item;
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides, bool) {
    if (hidesBack_ == hides) return;
    hidesBack_ = hides;
    changed();
}
