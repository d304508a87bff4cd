/*
 * Gathers the steps behind the compose buttons. A tap on a board page's button ends in
 * composeInBoard, which picks one of three ways: the login screen, the alert about the missing
 * right, or the composer pushed on the page's navigation controller. The global login state is
 * read afresh at each tap, so a login or logout after the page was set up counts at once.
 */
#include "Classes/UI/Board/BoardCompose.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/writer/WriterViewController.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIViewController.h"

#include <array>
#include <string>

namespace board_compose {

namespace {

// Created on first use and empty until a test sets it, so callers check it before calling.
ComposerObserver& observer() {
    static ComposerObserver o;
    return o;
}

} // namespace

// The group is compared as whole text: "5" is in the list and leaves the answer to regFromMobile,
// while "15" matches nothing and may post.
bool hasPostingRight() {
    if (!gLoginUser) return false;
    static constexpr std::array<const char*, 5> kGuestGroups = {"4", "5", "6", "7", "8"};
    for (const char* g : kGuestGroups)
        if (gLoginUser->groupid() == g) return gLoginUser->regFromMobile();
    return true;
}

void presentLogin(const std::shared_ptr<UIViewController>& presenter) {
    if (!presenter) return;
    auto login = std::make_shared<LoginViewcontroller>();
    login->setShowType(1);
    presenter->presentModalViewController(UINavigationController::initWithRootViewController(login), true);
}

void showNoPostingRight() {
    UIAlertView::initWithTitle(std::string("提示"), std::string("您没有发贴权限！"), nullptr, std::string("确定"), {})
        ->show();
}

// The observer is told before the check of nav, so it hears of the request, with a null
// controller, even when no composer can be pushed.
void openNewThreadComposer(const std::shared_ptr<UINavigationController>& nav, const std::shared_ptr<Forum>& forum) {
    if (observer()) observer()(nav.get(), forum);
    if (!nav) return;
    auto composer = std::make_shared<WriterViewController>(WriterViewController::kNewThreadNib);
    composer->setMode(0);
    composer->setForum(forum);
    nav->pushViewController(composer, true);
}

void setComposerObserverForTests(ComposerObserver o) {
    observer() = std::move(o);
}

} // namespace board_compose

namespace board_compose {

// The action is moved into the button's handler and called there unchecked, so it must not be
// empty: calling an empty std::function throws, and that would happen only at the tap.
std::shared_ptr<UIButton> makeComposeButton(std::function<void(UIControl*)> action) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 24, 24));
    button->setBackgroundImage(UIImage::imageNamed("btn_write.png"), UIControlStateNormal);
    button->addTarget([action = std::move(action)](UIControl* sender, UIEvent*) { action(sender); },
                      UIControlEventTouchUpInside);
    return button;
}

void composeInBoard(const std::shared_ptr<UIViewController>& page, const std::shared_ptr<Forum>& forum) {
    if (!page) return;
    // Login is checked first because hasPostingRight also answers false when nobody is logged in,
    // and the visitor would then get the alert instead of the login screen.
    if (!isLogined || !gLoginUser) return presentLogin(page);
    // The tabs' compose buttons check the posting right; a board page is no way around it.
    if (!hasPostingRight()) return showNoPostingRight();
    openNewThreadComposer(page->navigationController(), forum);
}

std::shared_ptr<UIButton> setUpBoardPage(UIViewController& page, const std::shared_ptr<Forum>& forum,
                                         std::function<void(UIControl*)> action) {
    page.view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    // The name may carry markup, so it is flattened to plain text for the title, as the board rows
    // do.
    if (forum) page.setTitle(ZBUtil::flattenHTML(forum->name()));
    auto button = makeComposeButton(std::move(action));
    page.navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(button));
    return button;
}

// The callback moves into the observer block, so whatever it captures lives as long as that block.
// A page should therefore capture itself weakly, as reloadListOnAddedPost does.
int observeAddedPosts(std::function<void()> onAdded) {
    return NSNotificationCenter::defaultCenter().addObserverForName(
        kAddedPostNotification, nullptr, [onAdded = std::move(onAdded)](const NSNotification&) { onAdded(); });
}

} // namespace board_compose
