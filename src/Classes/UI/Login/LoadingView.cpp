#include "Classes/UI/Login/LoadingView.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Login/SavedLogin.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UIScreen.h"

namespace {

constexpr CGFloat kSpinnerSize = 30;

// The reply's text as the log shows it.
std::string describe(const NetworkHeader& header) {
    return header.data().isText() ? header.data().text() : header.data().toJSON().dump();
}

} // namespace

LoadingView::LoadingView() : UIView(CGRectMake(0, 0, 320, 480)) {}

std::shared_ptr<LoadingView> LoadingView::create(const CGRect& frame) {
    (void)frame; // the start-up view always starts as the phone's screen
    std::shared_ptr<LoadingView> view(new LoadingView());
    view->start();
    return view;
}

LoadingView::~LoadingView() {
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

std::shared_ptr<LoadingView> LoadingView::self() {
    return std::static_pointer_cast<LoadingView>(shared_from_this());
}

void LoadingView::start() {
    setFrame(CGRectMake(0, 0, 320, 480));
    setBackgroundColor(UIColor::greenColor());

    const bool tallScreen = UIScreen::mainScreen().bounds().size.height == 568;
    auto picture = std::make_shared<UIImageView>(bounds());
    picture->setImage(UIImage::imageNamed(tallScreen ? "Default-568h.png" : "Default.png"));
    picture->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    addSubview(picture);

    // Placed once from the bounds as they are now; it stays there when the view grows.
    const CGRect b = bounds();
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    spinner->setFrame(CGRectMake((b.size.width - kSpinnerSize) / 2, (b.size.height - kSpinnerSize) / 2 + 100,
                                 kSpinnerSize, kSpinnerSize));
    addSubview(spinner);
    spinner->startAnimating();
    activity_ = spinner;

    auto record = SavedLogin::read();
    if (record && (*record)[SavedLogin::kAutoLogin] == "1")
        loginWithSavedRecord();
    else
        loadEndAfter(kWaitSeconds);
}

void LoadingView::loginWithSavedRecord() {
    const SavedLogin::Record record = SavedLogin::readOrEmpty();
    auto header = gNetworkManager
                      ? gNetworkManager->login(record[SavedLogin::kName], SavedLogin::passwordFor(record), self())
                      : nullptr;
    // Nothing could be sent (no name or no password kept): the member is asked as after a refusal.
    if (!header) showRetryAlert();
}

void LoadingView::loadEndAfter(double seconds) {
    // The timer keeps the view alive until it fires, as the start-up must hand over exactly once.
    auto keep = self();
    tarvel::RunLoop::main().performAfter(seconds, [keep] { keep->loadEnd(); });
}

void LoadingView::loadEnd() {
    if (auto spinner = activity_.lock()) spinner->stopAnimating();
    if (ended_) return;
    ended_ = true;
    if (auto d = delg_.lock()) d->finishedLoading();
}

void LoadingView::showRetryAlert() {
    auto alert = UIAlertView::initWithTitle(kLoginFailedTitle, kLoginFailedMessage, self(), "取消", {"确定"});
    alert->show();
}

void LoadingView::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    if (header->reqType() == 135) {
        tarvel::log::info("===>upload device token success:" + describe(*header));
        return;
    }
    isLogined = true;
    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    loadEndAfter(kWaitSeconds);
    const std::string uid = gLoginUser ? gLoginUser->uid() : std::string();
    if (gNetworkManager)
        gNetworkManager->uploadDeviceTokenUid(uid, NSUserDefaults::standardUserDefaults().stringForKey("DeviceToken"),
                                              self());
}

void LoadingView::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    if (header->reqType() == 135) {
        tarvel::log::info("===>upload device token fail:" + describe(*header));
        return;
    }
    showRetryAlert();
}

void LoadingView::clickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    if (buttonIndex == 0) {
        loadEndAfter(kCancelWaitSeconds);
        return;
    }
    loginWithSavedRecord();
}
