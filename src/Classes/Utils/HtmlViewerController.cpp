/*
 * Shows one web page with back, forward and reload buttons and a label naming the page's host. The
 * views come either from an interface file through setOutlet or from buildViews, and loadView
 * fills in what is still missing. loadUrl checks the address, makes this controller the web view's
 * delegate and starts the load; the delegate callbacks then filter further requests and refresh
 * the host label. Since the web view exists only once the view is loaded, the screen has to be
 * loaded before loadUrl is called.
 */
#include "Classes/Utils/HtmlViewerController.h"

#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"

namespace {
// Serves as the height of the bar and as the side of its square buttons.
constexpr CGFloat kBarHeight = 44;
} // namespace

HtmlViewerController::HtmlViewerController() = default;
HtmlViewerController::HtmlViewerController(std::string nibName) : UIViewController(std::move(nibName)) {}

// Others may still hold the web view through web(). The delegate is cleared before the load is
// stopped, so that stopping cannot call back into a controller being destroyed.
HtmlViewerController::~HtmlViewerController() {
    if (web_) {
        web_->setDelegate(nullptr);
        web_->stopLoading();
    }
}

// A null address is refused before it is dereferenced, and so is one without a host, which would
// leave the host label blank.
bool HtmlViewerController::isOpenableAddress(const NSURLPtr& url) {
    if (!url || url->host().empty()) return false;
    return url->scheme() == "http" || url->scheme() == "https";
}

// The base call comes first because it may connect the outlets. If it supplied a web view, only a
// 16-point host label is added at the top; otherwise buildViews makes everything, that label
// included, and the second check finds nothing to do.
void HtmlViewerController::loadView() {
    UIViewController::loadView();
    if (!web_) buildViews();
    if (!hostLabel_) {
        hostLabel_ = std::make_shared<UILabel>();
        hostLabel_->setFrame(CGRectMake(0, 0, view()->bounds().width(), 16));
        view()->addSubview(hostLabel_);
    }
}

void HtmlViewerController::buildViews() {
    // The page over a bar of back, forward and reload, with the page's host between them.
    auto root = view();
    const CGRect b = root->bounds();
    // A root view 320 by 460 gives a page 416 high, with the bar starting at y = 416.
    web_ = std::make_shared<UIWebView>(CGRectMake(0, 0, b.width(), b.height() - kBarHeight));
    web_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    web_->setScalesPageToFit(true);
    root->addSubview(web_);

    auto bar = std::make_shared<UIView>(CGRectMake(0, b.height() - kBarHeight, b.width(), kBarHeight));
    // The flexible top margin keeps the bar at the bottom edge when the root view changes height.
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    bar->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    root->addSubview(bar);

    auto makeButton = [&](const std::string& title, CGFloat x, auto action) {
        auto btn = UIButton::buttonWithType(UIButtonTypeCustom);
        btn->setFrame(CGRectMake(x, 0, kBarHeight, kBarHeight));
        btn->setTitle(title, UIControlStateNormal);
        btn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        btn->setShowsTouchWhenHighlighted(true);
        // Each button keeps a weak reference to the web view that exists now. One put in later
        // through setWeb is not driven by these buttons.
        std::weak_ptr<UIWebView> weakWeb = web_;
        btn->addTarget(
            [weakWeb, action](UIControl*, UIEvent*) {
                if (auto w = weakWeb.lock()) action(*w);
            },
            UIControlEventTouchUpInside);
        bar->addSubview(btn);
        return btn;
    };
    prevBtn_ = makeButton("◀", 0, [](UIWebView& w) { w.goBack(); });
    nextBtn_ = makeButton("▶", kBarHeight, [](UIWebView& w) { w.goForward(); });
    refreshBtn_ = makeButton("↻", b.width() - kBarHeight, [](UIWebView& w) { w.reload(); });

    hostLabel_ = std::make_shared<UILabel>();
    // Fills the space between forward and reload with a gap of 4 on each side: at width 320 it
    // runs from 92 to 272, and reload starts at 276.
    hostLabel_->setFrame(CGRectMake(2 * kBarHeight + 4, 0, b.width() - 3 * kBarHeight - 8, kBarHeight));
    hostLabel_->setBackgroundColor(UIColor::clearColor());
    hostLabel_->setTextColor(UIColor::whiteColor());
    hostLabel_->setFont(UIFont::systemFontOfSize(12));
    hostLabel_->setTextAlignment(NSTextAlignmentCenter);
    bar->addSubview(hostLabel_);
}

bool HtmlViewerController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    // Each of these assigns first and tests afterwards, so a value of the wrong type leaves the
    // field null and reports false.
    if (name == "web") return (web_ = std::dynamic_pointer_cast<UIWebView>(value)) != nullptr;
    if (name == "prevBtn") return (prevBtn_ = std::dynamic_pointer_cast<UIButton>(value)) != nullptr;
    if (name == "nextBtn") return (nextBtn_ = std::dynamic_pointer_cast<UIButton>(value)) != nullptr;
    if (name == "refreshBtn") return (refreshBtn_ = std::dynamic_pointer_cast<UIButton>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

void HtmlViewerController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kPageName);
}

void HtmlViewerController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // The web view may outlive this release if something else holds it, so it must stop calling
    // back first. With the fields reset, the next loadView builds the views afresh.
    if (web_) web_->setDelegate(nullptr);
    web_.reset();
    prevBtn_.reset();
    nextBtn_.reset();
    refreshBtn_.reset();
    hostLabel_.reset();
}

void HtmlViewerController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Both trackers get the same page name here and in viewWillDisappear, so each start has a
    // matching end.
    UsageAnalytics::beginLogPageView(kPageName);
    ZBStat::sharedInstance()->startPage(kPageName);
}

void HtmlViewerController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(kPageName);
    ZBStat::sharedInstance()->endPage(kPageName);
}

bool HtmlViewerController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientationPortrait;
}

// Returns false when the view is not loaded or the address is refused. True means only that a load
// was begun; a later failure arrives in didFailLoadWithError.
bool HtmlViewerController::loadUrl(const std::string& url) {
    if (!web_) return false;
    auto address = NSURL::URLWithString(url);
    if (!isOpenableAddress(address)) {
        // Post text is not trusted: anything but a web address is left alone.
        tarvel::log::info("web viewer: not opening a non-web address");
        return false;
    }
    // Set before the request goes out, so its callbacks reach this controller. A controller not
    // owned by a shared_ptr yields a null delegate here rather than an exception.
    web_->setDelegate(std::dynamic_pointer_cast<UIWebViewDelegate>(weak_from_this().lock()));
    // Names the requested host while the page is still loading; the callbacks correct it later
    // from the web view's own request.
    showHostOf(address);
    web_->loadRequest(NSURLRequest::requestWithURL(address));
    return true;
}

bool HtmlViewerController::shouldStartLoadWithRequest(UIWebView* webView, const NSURLRequest& request,
                                                      UIWebViewNavigationType navigationType) {
    (void)webView, (void)navigationType;
    // The page may follow its links, but only to web addresses.
    return isOpenableAddress(request.URL());
}

void HtmlViewerController::webViewDidStartLoad(UIWebView* webView) {
    (void)webView;
}

void HtmlViewerController::webViewDidFinishLoad(UIWebView* webView) {
    // Reads the web view's current request rather than the address given to loadUrl, so the label
    // follows links to other hosts.
    if (webView) showHostOf(webView->request().URL());
}

void HtmlViewerController::didFailLoadWithError(UIWebView* webView, const NSError& error) {
    (void)error;
    // The page shown before stays; so does the name of its host.
    if (webView) showHostOf(webView->request().URL());
}

// The label is missing before loadView and after viewDidUnload. A null address empties the text
// instead of leaving an old host on display.
void HtmlViewerController::showHostOf(const NSURLPtr& url) {
    if (!hostLabel_) return;
    hostLabel_->setText(url ? url->host() : std::string());
}
