/*
 * Builds the parts of a tab root's navigation bar: refresh button, busy spinner and member title.
 * The functions keep no state of their own; the screen owns the title view and passes it in again
 * on each update.
 */
#include "Classes/UI/TabRootChrome.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/Utils/LoadedTitleView.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIViewController.h"

namespace tab_root {

std::shared_ptr<UIBarButtonItem> makeRefreshItem(std::function<void(UIControl*)> action) {
    auto refresh = UIButton::buttonWithType(UIButtonTypeCustom);
    refresh->setFrame(CGRectMake(20, 0, 24, 24));
    refresh->setBackgroundImage(UIImage::imageNamed("btn_nav_refresh.png"), UIControlStateNormal);
    // The button owns the action and drops the event. The action must not be empty, since calling
    // an empty std::function throws.
    refresh->addTarget([action = std::move(action)](UIControl* sender, UIEvent*) { action(sender); },
                       UIControlEventTouchUpInside);
    return UIBarButtonItem::initWithCustomView(refresh);
}

void showRefreshSpinner(UINavigationItem& item) {
    auto busy = std::make_shared<UIView>(CGRectMake(0, 0, 35, 30));
    busy->setBackgroundColor(UIColor::clearColor());
    busy->setTag(kBusyViewTag);
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhite);
    spinner->setCenter(CGPoint{17, 15});
    spinner->startAnimating();
    busy->addSubview(spinner);
    // Replaces the left item without saving it, so the screen has to set a refresh item again once
    // the load is over.
    item.setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(busy));
}

void updateMemberTitleView(std::shared_ptr<LoadedTitleView>& titleView, UINavigationItem& item,
                           const std::shared_ptr<UIViewController>& owner) {
    if (isLogined && gLoginUser) {
        // Made once and then reused through the caller's pointer, while the name below is set on
        // each call and so follows a change of member.
        if (!titleView) {
            titleView = LoadedTitleView::initWithFrame(CGRectMake(0, 0, 200, 44));
            titleView->setDelegate(owner);
            titleView->setClipsToBounds(false);
            titleView->show();
            item.setTitleView(titleView);
        }
        titleView->changeTitle(gLoginUser->username());
        titleView->setNeedsDisplay();
    } else {
        item.setTitleView(nullptr);
        titleView.reset();
    }
}

} // namespace tab_root
