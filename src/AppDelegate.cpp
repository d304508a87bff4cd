/*
 * Takes the application from launch to its tab screens and handles what reaches it while it runs:
 * pushes, logins and the thread of the current activity. Launch fills the shared globals, puts a
 * loading view in the window and asks for one activity thread; finishedLoading then goes to the
 * guide or straight to showMainView, which builds the tabs. A type 136 reply sets athread_, an
 * alert offers it and openActivity pushes it. The managers, the login state and the settings are
 * globals, so initGlobalVariables has to run before any screen is made.
 */
#include "AppDelegate.h"

#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/BoardViewController.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/Message/MessageViewController.h"
#include "Classes/UI/More/MoreViewController.h"
#include "Classes/UI/More/UserCenterViewController.h"
#include "Classes/UI/Post/PostViewController.h"
#include "Classes/UI/Search/SearchViewController.h"
#include "Classes/UI/writer/GuideViewController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/Utils/UINavigationBar+Background.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBFileManager.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/AudioServices.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIScreen.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kLoginSuccess = "login_success";
constexpr const char* kBadgeHasChanged = "BadgeHasChanged";

NSUserDefaults& defaults() {
    return NSUserDefaults::standardUserDefaults();
}

// The leading number of a text, as the stored settings are read; nullopt when it has none.
std::optional<double> leadingNumber(const std::string& text) {
    // strtod stops at the first character that doesn't fit: "17px" gives 17, while "abc" leaves
    // end at begin and counts as no number.
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    return value;
}

// The post font size: the sizes the settings screen offers; anything else (0, junk) is the default.
float readPostFontSize() {
    // A missing setting is written back as its default. A stored value that is refused stays as it
    // is, so the warning below comes again at the next launch.
    auto stored = defaults().stringForKey("PFS");
    if (!stored) {
        defaults().setObject("15", "PFS");
        return kDefaultPostFontSize;
    }
    auto value = leadingNumber(*stored);
    // The comparison is exact: "17" passes, "17.5" falls back to the default.
    if (value && (*value == 15 || *value == 17 || *value == 19)) return float(*value);
    tarvel::log::warning("PFS \"" + *stored + "\" is no post text size; using 15");
    return kDefaultPostFontSize;
}

// Posts per page: 10 or 20. A 0 would divide the page count by zero, so anything else is the default.
int readTableItemNum() {
    auto stored = defaults().stringForKey("TIN");
    if (!stored) {
        defaults().setObject("10", "TIN");
        return kDefaultTableItemNum;
    }
    auto value = leadingNumber(*stored);
    if (value && (int(*value) == 10 || int(*value) == 20)) return int(*value);
    tarvel::log::warning("TIN \"" + *stored + "\" is no page size; using 10");
    return kDefaultTableItemNum;
}

// Pictures are on only for the exact text "1"; any other stored text turns them off. With nothing
// stored they are on, and "1" is written.
bool readShowPic() {
    auto stored = defaults().stringForKey("PSP");
    if (!stored) {
        defaults().setObject("1", "PSP");
        return true;
    }
    return *stored == "1";
}

// The key is looked up first so that a stored 0 is told apart from no setting at all. Unlike the
// settings above, the default is not written back.
int readUploadPicQuality() {
    if (!defaults().objectForKey("UPLOAD_PIC_SETTING_KEY")) return kDefaultUploadPicQuality;
    return int(defaults().integerForKey("UPLOAD_PIC_SETTING_KEY"));
}

// The token as the platform describes it ("<0a1b2c3d 4e5f...>") with the brackets and blanks taken out.
std::string tokenText(const UIApplicationDelegate::Token& token) {
    // Bytes are grouped by four: 0a 1b 2c 3d 4e becomes "<0a1b2c3d 4e>" and leaves as
    // "0a1b2c3d4e", two lower-case digits per byte.
    std::string description = "<";
    for (size_t i = 0; i < token.size(); ++i) {
        if (i > 0 && i % 4 == 0) description += ' ';
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", token[i]);
        description += hex;
    }
    description += '>';
    std::string out;
    for (char c : description)
        if (c != '<' && c != '>' && c != ' ') out += c;
    return out;
}

// Only the ends of a push token go to the log: enough to tell two apart, not enough to push to the device.
std::string maskedToken(const std::string& token) {
    // Up to 8 characters the two ends would show the whole token, so all of it is masked.
    // "0a1b2c3d4e" is logged as 0a1b, the mask, 3d4e.
    if (token.size() <= 8) return std::string(tarvel::log::kMask);
    return token.substr(0, 4) + std::string(tarvel::log::kMask) + token.substr(token.size() - 4);
}

// Makes 42 and "42" the same text, so ids compare equal however the sender wrote them. Other kinds
// (null, a fraction, an object) give an empty text, which the callers treat as missing.
std::string jsonText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

} // namespace

// The delayed alert and the login observer both hold a bare this, so they are called off first.
// The network manager has to forget this delegate before releaseGlobalVariables lets go of the
// manager.
AppDelegate::~AppDelegate() {
    tarvel::RunLoop::main().cancelPerforms(this);
    if (observingLogin_) NSNotificationCenter::defaultCenter().removeObserver(this);
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
    releaseGlobalVariables();
}

// Null when the application's delegate is missing or of another class.
std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication().delegate());
}

void AppDelegate::initGlobalVariables() {
    Bbs_Navbar_Image = UIImage::imageNamed("navBarBg.png");
    isLogined = false;

    gNetworkManager = std::make_shared<TRNetworkManager>();
    gFilemanager = std::make_shared<ZBFileManager>();
    gAlert = ZBAlertView::init();
    gAlert->setCBackgroundImage(UIImage::imageNamed("bg_table_loading.png"));

    auto& cache = ZBCacheManager::sharedInstance();
    // The caps are the left and top parts that keep their size when the picture is stretched. A
    // picture that can't be loaded comes back null and is then left out of the cache.
    auto stretched = [](const char* name, int left, int top) {
        auto image = UIImage::imageNamed(name);
        return image ? image->stretchableImageWithLeftCapWidth(left, top) : nullptr;
    };
    if (auto image = stretched("bg_post_cell.png", 30, 21)) cache.addObject(image, "bg_post_cell", 0, false);
    if (auto image = UIImage::imageNamed("post_pic_default")) cache.addObject(image, "post_pic_default", 0, false);
    if (auto image = stretched("bg_msg_white.png", 45, 24)) cache.addObject(image, "bg_msg_white", 0, false);
    if (auto image = stretched("bg_msg_blue.png", 45, 24)) cache.addObject(image, "bg_msg_blue", 0, false);

    gPostFontSize = readPostFontSize();
    gTableItemNum = readTableItemNum();
    gShowPic = readShowPic();
    gUploadPicQuality = readUploadPicQuality();

    // Set before the tabs and their navigation bars are made, and after Bbs_Navbar_Image has been
    // loaded above.
    UINavigationBar::appearance().setBackgroundImage(Bbs_Navbar_Image, UIBarMetricsDefault);
    UINavigationBarCustomImage::install();
}

void AppDelegate::releaseGlobalVariables() {
    gNetworkManager.reset();
    gFilemanager.reset();
    gLoginUser.reset();
    // The HUD is a view tree: it goes with the delegate, while the view layer it touches is still there.
    gAlert.reset();
    Bbs_Navbar_Image.reset();
}

bool AppDelegate::didFinishLaunchingWithOptions(UIApplication& application, const Dictionary&) {
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window_->setBackgroundColor(UIColor::whiteColor());

    initGlobalVariables();
    UserCenterViewController::registerScreens();
    // An empty thread until the first type 136 reply replaces it.
    athread_ = std::make_shared<Thread>();

    application.setStatusBarStyle(UIStatusBarStyleBlackOpaque);
    // Hidden for the loading view and the guide; showMainView brings it back.
    application.setStatusBarHidden(true);

    loadingView_ = LoadingView::create();
    loadingView_->setFrame(window_->bounds());
    // shared_from_this needs the delegate to be owned by a shared_ptr already, so this can't move
    // into the constructor.
    loadingView_->setDelg(shared_from_this());
    window_->addSubview(loadingView_);

    window_->makeKeyAndVisible();

    UsageAnalytics::startWithAppKey(tarvel::Settings::shared().string("statAppId"));

    application.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound |
                                                   UIRemoteNotificationTypeAlert);

    // The answer comes later, to networkFinished or networkFailed, and may arrive while the
    // loading view or the guide still covers the window.
    gNetworkManager->getOneThreadEventDelg(shared_from_this());
    return true;
}

// A usage session lasts while the application is active, so a short interruption ends one and
// applicationDidBecomeActive starts the next. Termination ends it too, which can follow an end
// already made here.
void AppDelegate::applicationWillResignActive(UIApplication&) {
    if (auto stat = ZBStat::sharedInstance()) stat->endAPP();
}

void AppDelegate::applicationDidEnterBackground(UIApplication&) {}

bool AppDelegate::handleOpenURL(UIApplication&, const std::string&) {
    return true;
}

void AppDelegate::applicationWillEnterForeground(UIApplication&) {}

void AppDelegate::applicationDidBecomeActive(UIApplication&) {
    if (auto stat = ZBStat::sharedInstance()) stat->startAPP();
}

void AppDelegate::applicationWillTerminate(UIApplication&) {
    if (auto stat = ZBStat::sharedInstance()) stat->endAPP();
}

void AppDelegate::applicationDidReceiveMemoryWarning(UIApplication&) {}

std::shared_ptr<UINavigationController>
AppDelegate::wrapInNavigationController(const std::shared_ptr<UIViewController>& root) {
    auto navigation = UINavigationController::initWithRootViewController(root);
    // The divisors are doubles on purpose: 80 / 255 in whole numbers would be 0.
    navigation->navigationBar()->setTintColor(UIColor::colorWithRed(80 / 255.0, 180 / 255.0, 210 / 255.0, 1));
    return navigation;
}

// Reached from finishedLoading when the guide was shown on an earlier launch, otherwise from the
// guide's finished callback.
void AppDelegate::showMainView() {
    UIApplication::sharedApplication().setStatusBarHidden(false);

    tabBarController_ = std::make_shared<UITabBarController>();
    tabBarController_->view()->setBounds(CGRectMake(0, 0, 320, 480));

    // The order is fixed by other code: shouldSelectViewController and loginSuccessed take
    // messages as index 2 and search as 3.
    viewControllers_ = {
        newNavigationControllerForClass<PostViewController>(),
        newNavigationControllerForClass<BoardViewController>(),
        newNavigationControllerForClass<MessageViewController>(),
        newNavigationControllerForClass<SearchViewController>(),
        newNavigationControllerForClass<MoreViewController>(),
    };
    tabBarController_->setViewControllers(viewControllers_);
    tabBarController_->setDelegate(shared_from_this());
    if (window_) window_->setRootViewController(tabBarController_);

    lastSelectedViewIndex = 0;

    // The flag keeps a second call from adding the observer twice, and tells the destructor
    // whether there is one to remove.
    if (!observingLogin_) {
        observingLogin_ = true;
        NSNotificationCenter::defaultCenter().addObserver(this, kLoginSuccess,
                                                          [this](const NSNotification&) { loginSuccessed(); });
    }

    // The guide has handed over; its view goes with it. It is let go on the next turn: the hand-over comes from
    // inside its own scroll view's drag.
    if (guide_) {
        if (auto view = guide_->viewIfLoaded()) view->removeFromSuperview();
        tarvel::RunLoop::main().post([guide = std::move(guide_)]() mutable { guide.reset(); });
        guide_.reset();
    }

    // The user accepted an activity before there were tabs to show it. If there is still no
    // current navigation controller, openActivity sets the flag again.
    if (activityToOpen_) openActivity();
}

// Messages and search need a login. Tapping search while logged out records 3, presents the login
// and returns false, so the tab doesn't change; loginSuccessed later selects 3. The index is
// recorded before the login check for that reason, and any other tab sets it back to 0.
bool AppDelegate::shouldSelectViewController(UITabBarController*,
                                             const std::shared_ptr<UIViewController>& viewController) {
    lastSelectedViewIndex = 0;
    if (!viewController) return true;
    const std::string title = viewController->tabBarItem() ? viewController->tabBarItem()->title() : std::string();
    if (title != MessageViewController::kTitle && title != SearchViewController::kTitle) return true;
    lastSelectedViewIndex = title == MessageViewController::kTitle ? 2 : 3;
    if (isLogined) return true;

    auto login = std::make_shared<LoginViewcontroller>();
    login->setShowType(1);
    viewController->presentModalViewController(UINavigationController::initWithRootViewController(login), true);
    return false;
}

// With 0 recorded, no tab is waiting for the login and the selection stays where it is.
void AppDelegate::loginSuccessed() {
    if ((lastSelectedViewIndex == 2 || lastSelectedViewIndex == 3) && tabBarController_)
        tabBarController_->setSelectedIndex(lastSelectedViewIndex);
}

void AppDelegate::finishedLoading() {
    if (loadingView_) loadingView_->removeFromSuperview();
    // Despite its name, the key being there means the guide has already been shown; its value is
    // not looked at.
    if (defaults().objectForKey("isFirst")) {
        showMainView();
        return;
    }
    guide_ = std::make_shared<GuideViewController>();
    guide_->setShowType(1);
    // The guide keeps this callback and the delegate keeps the guide, so a strong pointer here
    // would make a cycle.
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    guide_->setFinished([weak] {
        if (auto self = weak.lock()) self->showMainView();
    });
    if (window_) {
        guide_->view()->setFrame(window_->bounds());
        window_->addSubview(guide_->view());
        window_->makeKeyAndVisible();
    }
    // Written as soon as the guide is up, not when it finishes: quitting halfway through doesn't
    // bring it back at the next launch.
    defaults().setObject("YES", "isFirst");
    defaults().synchronize();
}

// The whole token is stored; only the masked one is logged.
void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const Token& token) {
    const std::string text = tokenText(token);
    tarvel::log::info("===>My token is: " + maskedToken(text));
    defaults().setObject(text, "DeviceToken");
    defaults().synchronize();
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const std::string& error) {
    tarvel::log::info("Failed to get token, error: " + error);
}

void AppDelegate::didReceiveRemoteNotification(UIApplication& application, const Dictionary& userInfo) {
    tarvel::log::info(userInfo.dump());
    // aps is a reference, so the empty fallback has to outlive the expression. The const
    // operator[] requires the key to exist, which is why contains is asked first.
    static const Dictionary kEmpty = Dictionary::object();
    const Dictionary& aps =
        userInfo.is_object() && userInfo.contains("aps") && userInfo["aps"].is_object() ? userInfo["aps"] : kEmpty;
    const std::string alert = aps.contains("alert") ? jsonText(aps["alert"]) : std::string();

    if (alert == kNewMessageAlert) {
        AudioServicesPlaySystemSound(kMessageSound);
        // Before the tabs exist the observers are told tab 0.
        const int selected = tabBarController_ ? tabBarController_->selectedIndex() : 0;
        NSNotification note;
        note.name = kBadgeHasChanged;
        note.objectValue = {{"SelectedVC", std::to_string(selected)}, {"NotificateType", "Message"}};
        NSNotificationCenter::defaultCenter().postNotification(note);
    } else {
        // Any push but a new message may announce an activity. Only one that names the stored tid
        // is skipped: "42" with "42" stored asks for nothing, while a push without a tid, or with
        // no tid stored, asks.
        const bool hasTid = aps.contains("tid") && !jsonText(aps["tid"]).empty();
        const auto stored = defaults().stringForKey("tid");
        if (!hasTid || !stored || jsonText(aps["tid"]) != *stored)
            gNetworkManager->getOneThreadEventDelg(shared_from_this());
    }

    const int badge = application.applicationIconBadgeNumber();
    // Each push takes one off the badge, so 3 becomes 2, and a logged-in user's new count is also
    // sent to the server. At 0 nothing happens.
    if (badge >= 1) {
        application.setApplicationIconBadgeNumber(badge - 1);
        if (gLoginUser && !gLoginUser->uid().empty())
            gNetworkManager->updateBadgeUid(gLoginUser->uid(), badge - 1, shared_from_this());
    }
}

void AppDelegate::showAlert() {
    AudioServicesPlaySystemSound(kMessageSound);
    // The cancel button has index 0 and the other one index 1, the index clickedButtonAtIndex
    // opens the activity for.
    auto alert = UIAlertView::initWithTitle(std::nullopt, "您有新活动哟", shared_from_this(), "取消", {"确定"});
    alert->show();
}

void AppDelegate::clickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    // Cleared for either button, so that a later reply can raise an alert again.
    activityAlertPending_ = false;
    if (buttonIndex != 1) return;
    openActivity();
}

void AppDelegate::openActivity() {
    auto navigation = gCurrentNaviController.lock();
    if (!navigation) {
        // Over the start-up view or the guide no tab can take the screen yet: keep the activity for the main
        // view instead of counting it as seen.
        activityToOpen_ = true;
        return;
    }
    activityToOpen_ = false;
    auto detail = std::make_shared<ThreadDetailContoller>();
    detail->setThread(athread_);
    navigation->pushViewController(detail, true);
    // Marks the thread as seen only once its screen has been pushed; networkFinished and the push
    // handler compare with this value. A cancelled alert stores nothing, so the same thread can be
    // offered again.
    defaults().setObject(athread_ ? athread_->tid() : std::string(), "tid");
    defaults().synchronize();
}

void AppDelegate::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // Replies to other requests, such as the badge update, need nothing done here.
    if (!header || header->reqType() != 136) return;
    auto threads = header->data().beansAs<Thread>();
    if (threads.empty()) return;
    // Kept even when the thread turns out to have been seen, so athread_ is the latest one the
    // server named.
    athread_ = threads.front();
    const auto stored = defaults().stringForKey("tid");
    if (stored && *stored == athread_->tid()) return;
    // One alert at a time: a reply while one is scheduled or showing only updates the thread it opens.
    if (activityAlertPending_) return;
    activityAlertPending_ = true;
    // The last argument ties the delayed call to this object, so the destructor's
    // cancelPerforms(this) can call it off before the captured this is gone.
    tarvel::RunLoop::main().performAfter(
        kActivityAlertDelay, [this] { showAlert(); }, this);
}

// A failure leaves athread_ and the alert flag as they were, so a later push can simply ask again.
void AppDelegate::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (header && header->reqType() == 136) tarvel::log::info("===>获取一条活动失败");
}
