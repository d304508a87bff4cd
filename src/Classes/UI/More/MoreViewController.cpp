/*
 * Shows the menu of the More tab and opens the screen behind each row. Section 0 depends on
 * isLogined and section 1 is fixed; rowAt turns an index path into an icon and title, and both the
 * cells and the tap handling go through it. Taps are told apart by the row's title, not its
 * position. Logging out passes through a confirming alert, then changes the global login state,
 * this table, the Board tab and the saved login.
 */
#include "Classes/UI/More/MoreViewController.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/UI/Board/BoardViewController.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/Login/RegisterViewController.h"
#include "Classes/UI/Login/SavedLogin.h"
#include "Classes/UI/More/AboutUsController.h"
#include "Classes/UI/More/MoreCell.h"
#include "Classes/UI/More/OpinionViewController.h"
#include "Classes/UI/More/PageReport.h"
#include "Classes/UI/More/SetViewController.h"
#include "Classes/UI/More/UserCenterViewController.h"
#include "Classes/UI/writer/GuideViewController.h"
#include "Classes/Utils/CustomSegment.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UIView.h"

namespace {

// The titles double as keys: didSelectRowAtIndexPath compares against these exact strings, so a
// title changed here must be changed there as well or its row stops responding.
constexpr MoreViewController::Row kLoggedIn[] = {
    {"icon_more_register.png", "个人中心"}, {"icon_more_login.png", "切换账号"}, {"icon_more_logout.png", "退出登录"}};
constexpr MoreViewController::Row kLoggedOut[] = {{"icon_more_login.png", "登录"}, {"icon_more_register.png", "注册"}};
constexpr MoreViewController::Row kAlways[] = {{"icon_more_set.png", "设置"},
                                               {"icon_more_opinion.png", "意见反馈"},
                                               {"icon_more_pingfeng.png", "去AppStore评分"},
                                               {"icon_more_about.png", "关于"},
                                               {"icon_more_introduce.png", "功能介绍"}};

// Removes every slash at the end, so "a/b//" becomes "a/b"; a text of slashes alone becomes empty.
std::string withoutTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// The Board tab goes back to its first list as if that entry were tapped, and asks again for the boards it
// shows, now without a member. The screen may be gone (or never shown): it is asked for, never assumed.
void resetBoardTab() {
    // The global pointer is weak; the lock keeps the screen alive while it is reset.
    auto board = gBoardViewController.lock();
    if (!board) return;
    if (auto segment = board->boardSegment()) segment->setSelectedIndex(0);
    board->reloadLoadedGroups();
}

} // namespace

MoreViewController::MoreViewController() {
    setTabBarItem(std::make_shared<UITabBarItem>(kTitle, UIImage::imageNamed(kIcon), 0));
    setTitle(kTitle);
}

// The configured host loses its trailing slashes before the path is added, so the setting may be
// written with or without one.
std::string MoreViewController::appStoreReviewAddress() {
    const auto& settings = tarvel::Settings::shared();
    return withoutTrailingSlashes(settings.string("appStoreReviewHost")) + kReviewPath +
           "?type=Purple+Software&id=" + settings.string("appStoreId");
}

// Gives nullopt for any position outside the current menu. Section 0, row 2 is the logout row
// while logged in and nothing while logged out. The bounds 3, 2 and 5 have to match the arrays
// above and numberOfRowsInSection, since they guard the array access.
std::optional<MoreViewController::Row> MoreViewController::rowAt(NSIndexPath ip) {
    if (ip.row < 0) return std::nullopt;
    if (ip.section == 0) {
        if (isLogined) return ip.row < 3 ? std::optional(kLoggedIn[ip.row]) : std::nullopt;
        return ip.row < 2 ? std::optional(kLoggedOut[ip.row]) : std::nullopt;
    }
    if (ip.section == 1 && ip.row < 5) return kAlways[ip.row];
    return std::nullopt;
}

bool MoreViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "moreTable") return (moreTable_ = std::dynamic_pointer_cast<UITableView>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

void MoreViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto grey = UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1);
    view()->setBackgroundColor(grey);
    if (moreTable_) {
        moreTable_->setScrollEnabled(true);
        moreTable_->setBackgroundColor(grey);
    }
}

void MoreViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Screens opened from outside a tab go onto the tab shown last.
    gCurrentNaviController = navigationController();
    // The login may have changed on a screen opened from here, so the rows are rebuilt at each
    // appearance.
    if (moreTable_) moreTable_->reloadData();
    more_pages::pageStart(kPageName);
}

void MoreViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    more_pages::pageEnd(kPageName);
}

void MoreViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    moreTable_.reset();
}

int MoreViewController::numberOfSectionsInTableView(UITableView*) {
    return 2;
}

// Reads isLogined afresh on each call, so the table must be reloaded whenever that flag changes;
// otherwise its row count no longer fits the menu.
int MoreViewController::numberOfRowsInSection(UITableView*, int section) {
    if (section == 1) return 5;
    return isLogined ? 3 : 2;
}

CGFloat MoreViewController::heightForRowAtIndexPath(UITableView*, NSIndexPath) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> MoreViewController::cellForRowAtIndexPath(UITableView*, NSIndexPath ip) {
    // A fresh row each time, as the rows are few and change with the login.
    auto cell = MoreCell::loadFromNib(shared_from_this());
    // The table needs a cell in any case, so a failed load gives an empty default one.
    if (!cell) return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
    if (auto row = rowAt(ip)) cell->reloadContentWithIconName(std::string(row->icon), row->title);
    return cell;
}

// Without a navigation controller the new screen is simply dropped.
void MoreViewController::push(const std::shared_ptr<UIViewController>& screen) {
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void MoreViewController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath ip) {
    const auto row = rowAt(ip);
    // A position without a row gives an empty title, which matches no branch, so the tap only
    // removes the selection.
    const std::string title = row ? row->title : "";
    if (title == "个人中心") {
        push(std::make_shared<UserCenterViewController>());
    } else if (title == "切换账号" || title == "登录") {
        auto login = std::make_shared<LoginViewcontroller>();
        // Switching accounts opens the same login screen as a first login; the current member is
        // not logged out at this point.
        login->setShowType(0);
        push(login);
    } else if (title == "退出登录") {
        // Nothing is logged out yet. This screen is the alert's delegate, and logout runs from
        // clickedButtonAtIndex once the member confirms.
        UIAlertView::initWithTitle("提示", kLogoutQuestion,
                                   std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()), "取消", {"确定"})
            ->show();
    } else if (title == "注册") {
        push(std::make_shared<RegisterViewController>());
    } else if (title == "设置") {
        push(std::make_shared<SetViewController>());
    } else if (title == "意见反馈") {
        // The rows follow isLogined, the feedback needs the member's record.
        if (gLoginUser)
            push(std::make_shared<OpinionViewController>());
        else
            UIAlertView::initWithTitle("提示", kLoginFirstMessage, nullptr, "确定")->show();
    } else if (title == "去AppStore评分") {
        UIApplication::sharedApplication().openURL(appStoreReviewAddress());
    } else if (title == "关于") {
        push(std::make_shared<AboutUsController>());
    } else if (title == "功能介绍") {
        auto guide = std::make_shared<GuideViewController>();
        guide->setShowType(0);
        guide->setTitle("功能介绍");
        guide->setHidesBottomBarWhenPushed(true);
        push(guide);
    }
    // Runs after every branch, so the row is not still highlighted when the member comes back.
    if (tableView) tableView->deselectRowAtIndexPath(ip, true);
}

// The logout question is the only alert here that names this screen as its delegate, so no tag is
// needed to tell alerts apart. Another alert with this delegate would need one, or its button 1
// would log the member out.
void MoreViewController::clickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    if (buttonIndex != 1) return;
    logout();
}

// The order matters: the flag and the member are cleared first, because the table reload reads
// isLogined (section 0 goes from 3 rows to 2) and the Board tab must ask for its boards without a
// member.
void MoreViewController::logout() {
    isLogined = false;
    gLoginUser.reset();
    if (moreTable_) moreTable_->reloadData();
    resetBoardTab();
    SavedLogin::logout();
}
