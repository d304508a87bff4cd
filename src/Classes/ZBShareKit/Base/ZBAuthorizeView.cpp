/*
 * Builds the page once its view loads: title and back button first, then the web view, then the
 * platform's address from pageAddress(). Navigations go to the subclass as the web view's
 * delegate, and what it reads from them leaves through report(). Closing with cancel() sends no
 * report.
 */
#include "Classes/ZBShareKit/Base/ZBAuthorizeView.h"

#include "Classes/Utils/RWUICreator.h"
#include "Classes/ZBShareKit/Base/ZBShareManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UINavigationItem.h"

ZBAuthorizeView::~ZBAuthorizeView() {
    // No navigation of a page going away may reach it.
    if (webview_) {
        webview_->setDelegate(nullptr);
        webview_->stopLoading();
    }
}

void ZBAuthorizeView::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    navigationItem()->setLeftBarButtonItem(
        RWUICreator::createBackButtonItem("", shared_from_this(), [this](UIControl*, UIEvent*) { cancel(); }));

    auto root = view();
    webview_ = std::make_shared<UIWebView>(root->bounds());
    webview_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Set before loadRequest, so the first navigation already reaches the subclass.
    webview_->setDelegate(std::dynamic_pointer_cast<UIWebViewDelegate>(shared_from_this()));
    root->addSubview(webview_);

    auto address = pageAddress();
    auto url = address ? NSURL::URLWithString(*address) : nullptr;
    // Without an address the page stays open and empty, and the back button still closes it.
    if (!url) {
        tarvel::log::warning("share: no authorization page to show (see the Weibo settings)");
        return;
    }
    webview_->loadRequest(NSURLRequest::requestWithURL(url));
}

void ZBAuthorizeView::cancel() {
    dismissModalViewControllerAnimated(true);
}

void ZBAuthorizeView::report(int platform, bool result, const nlohmann::ordered_json& data) {
    // The delegate is held weakly; once it is gone the result is dropped.
    if (auto d = authDelegate()) d->authPlatform(platform, result, data);
}
