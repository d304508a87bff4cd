/*
 * Implements the address type and the web view, which is mostly wiring between a scroll view, the
 * page drawn inside it and a navigator. Loading and history calls go straight to the navigator,
 * which uses showPage to put a document on screen. The page reports navigation, settled pictures
 * and size changes through callbacks, and a size change ends in pageSizeChanged, where content
 * size and zoom limits are worked out. The scroll view, page and scroll delegate are shared
 * objects that may outlive the view, so the destructor first cuts their links back to it.
 */
#include "Platform/UI/UIWebView.h"

#include "Platform/UI/HostHooks.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/web/WebNavigator.h"
#include "Platform/UI/web/WebPage.h"
#include "Platform/UI/web/WebURL.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------- NSURL

struct NSURL::Parts : tarvel::web::URLParts {};

// Text that does not parse gives null, so an NSURL handed out from here has parts_ set and the
// accessors read it without a check. text_ keeps the text exactly as given.
std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text) {
    auto parsed = tarvel::web::parseURL(text);
    if (!parsed) return nullptr;
    auto url = std::shared_ptr<NSURL>(new NSURL());
    auto parts = std::make_shared<Parts>();
    // Parts adds nothing to URLParts; it exists so the header can name the type without including
    // WebURL.h. Assigning through the base reference copies the parsed fields.
    static_cast<tarvel::web::URLParts&>(*parts) = *parsed;
    url->parts_ = parts;
    url->text_ = std::string(text);
    return url;
}

// The resolved address is turned back into text and parsed again by the other overload, so
// absoluteString() and the parts describe the same address. A relative base cannot anchor anything
// and gives null; with no base at all the text may itself stay relative.
std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text, const std::shared_ptr<NSURL>& base) {
    if (!base) return URLWithString(text);
    auto ref = tarvel::web::parseURL(text);
    if (!ref || !base->parts_->isAbsolute()) return nullptr;
    return URLWithString(tarvel::web::resolve(*base->parts_, *ref).toString());
}

const std::string& NSURL::scheme() const {
    return parts_->scheme;
}
const std::string& NSURL::host() const {
    return parts_->host;
}
// std::stoi throws on text that is not a number or does not fit an int, so this relies on parseURL
// letting only usable ports through.
std::optional<int> NSURL::port() const {
    if (parts_->port.empty()) return std::nullopt;
    return std::stoi(parts_->port);
}
const std::string& NSURL::path() const {
    return parts_->path;
}
// The flag, not the text, decides: "/a?" has an empty query and gives "", while "/a" has none and
// gives nullopt. fragment() works the same way.
std::optional<std::string> NSURL::query() const {
    if (!parts_->hasQuery) return std::nullopt;
    return parts_->query;
}
std::optional<std::string> NSURL::fragment() const {
    if (!parts_->hasFragment) return std::nullopt;
    return parts_->fragment;
}

// ---------------------------------------------------------------------------------------------- the view

namespace {
// The comma expression runs the registration during static initialisation and then yields true, so
// interface files can name the class before any web view has been constructed.
const bool gRegisteredAtStart = (tarvel::ui::registerWebViewClass(), true);
}

namespace tarvel::ui {
void registerWebViewClass() {
    static bool done = false;
    if (done) return;
    // Set before the work, so later calls, such as the one in each constructor, return without
    // adding a second describer.
    done = true;
    NibLoader::registerViewClass<UIWebView>("UIWebView");
    tarvel::host::addViewDescriber([](const UIView& view, tarvel::host::ViewFacts& facts) {
        auto* web = dynamic_cast<const UIWebView*>(&view);
        // False passes on any view that is not a web view.
        if (!web) return false;
        // The address shown; the page's own text is in pageText().
        const auto request = web->request();
        facts.text = request.URL() ? request.URL()->absoluteString() : std::string();
        facts.hasText = !facts.text.empty();
        return true;
    });
}
} // namespace tarvel::ui

// Lets the scroll view zoom the page (when it is scaled to fit).
class UIWebView::ScrollDelegate : public UIScrollViewDelegate {
public:
    // web_ is a plain pointer, so it does not keep the view alive. After detach() it is null and
    // the scroll view is told there is nothing to zoom.
    explicit ScrollDelegate(UIWebView* web) : web_(web) {}
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView* scrollView) override {
        (void)scrollView;
        return web_ ? web_->page_ : nullptr;
    }
    void detach() { web_ = nullptr; }

private:
    UIWebView* web_;
};

UIWebView::UIWebView() : UIWebView(CGRectZero) {}

UIWebView::UIWebView(const CGRect& frame) : UIView(frame) {
    (void)gRegisteredAtStart;
    tarvel::ui::registerWebViewClass();
    setup();
}

UIWebView::~UIWebView() {
    // scrollView() hands out shared ownership, so the scroll view and the page below it can still
    // be in use after this. The delegate and the page's callbacks hold raw pointers to this view
    // and must let go first; the navigator holds a reference to it and is destroyed while the
    // other members still exist.
    scrollDelegate_->detach();
    page_->setCallbacks({});
    navigator_.reset();
}

void UIWebView::setup() {
    setBackgroundColor(UIColor::whiteColor());
    setClipsToBounds(true);
    scrollView_ = std::make_shared<UIScrollView>(bounds());
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    scrollView_->setAlwaysBounceVertical(true);
    scrollView_->setBackgroundColor(UIColor::whiteColor());
    scrollDelegate_ = std::make_shared<ScrollDelegate>(this);
    scrollView_->setDelegate(scrollDelegate_);
    addSubview(scrollView_);
    page_ = std::make_shared<tarvel::web::WebPage>();
    scrollView_->addSubview(page_);
    // Must exist before the callbacks are installed, because two of them dereference navigator_
    // and the third uses scrollView_ and page_.
    navigator_ = std::make_unique<tarvel::web::WebNavigator>(*this);
    tarvel::web::WebPage::Callbacks callbacks;
    callbacks.navigate = [this](const NSURLRequest& request, UIWebViewNavigationType type) {
        navigator_->load(request, type);
    };
    callbacks.picturesSettled = [this] { navigator_->picturesSettled(); };
    callbacks.sizeChanged = [this] { pageSizeChanged(); };
    page_->setCallbacks(std::move(callbacks));
    page_->setViewport(bounds().size);
    laidOutSize_ = bounds().size;
}

void UIWebView::layoutSubviews() {
    // Only a change of size matters; a layout pass at the same size must not lay the page out
    // again. The new size is recorded before the work, so a nested pass also stops here.
    if (bounds().size == laidOutSize_) return;
    laidOutSize_ = bounds().size;
    scrollView_->setFrame(bounds());
    page_->setViewport(bounds().size);
}

// Starts from an unzoomed state each time: the page's frame is only meaningful while its transform
// is the identity, so scale and transform are reset before the frame is set.
void UIWebView::pageSizeChanged() {
    const CGSize doc = page_->documentSize();
    scrollView_->setMinimumZoomScale(1);
    scrollView_->setMaximumZoomScale(1);
    scrollView_->setZoomScale(1);
    page_->setTransform(CGAffineTransformIdentity);
    page_->setFrame(CGRectMake(0, 0, doc.width, doc.height));
    scrollView_->setContentSize(doc);
    const CGFloat width = bounds().width();
    if (scalesPageToFit_ && width > 0 && doc.width > width) {
        // The scale that makes the page exactly as wide as the view, below 1 since the page is
        // wider. A 320 point view with a 1280 point page gets 0.25, with a maximum of max(1, 1.0)
        // = 1; a 640 point page gets 0.5 and may be zoomed to 2.
        const CGFloat fit = width / doc.width;
        scrollView_->setMinimumZoomScale(fit);
        scrollView_->setMaximumZoomScale(std::max<CGFloat>(1, fit * 4));
        scrollView_->setZoomScale(fit);
    }
    // Last, because the new content size and scale decide which offsets are valid; a page that
    // became shorter would otherwise stay scrolled past its end.
    scrollView_->setContentOffset(scrollView_->clampedOffset(scrollView_->contentOffset()));
}

void UIWebView::setScalesPageToFit(bool scales) {
    if (scales == scalesPageToFit_) return;
    scalesPageToFit_ = scales;
    pageSizeChanged();
}

// Without a usable URL the page gets an empty address. The viewport is set before show, so the
// document is laid out at the current width, and the fragment is looked up only once the new page
// is in place.
void UIWebView::showPage(const std::string& html, const NSURLRequest& request, bool gb18030Forms) {
    tarvel::web::URLParts address;
    if (request.URL())
        if (auto parts = tarvel::web::parseURL(request.URL()->absoluteString())) address = *parts;
    page_->setViewport(bounds().size);
    page_->show(html, address, gb18030Forms);
    scrollView_->setContentOffset(scrollView_->minimumContentOffset());
    scrollToFragmentOf(request);
}

void UIWebView::scrollToFragmentOf(const NSURLRequest& request) {
    if (!request.URL()) return;
    const auto fragment = request.URL()->fragment();
    if (!fragment) return;
    if (auto top = page_->anchorTop(*fragment)) {
        const CGFloat scale = scrollView_->zoomScale();
        CGPoint offset = scrollView_->contentOffset();
        // anchorTop is in unzoomed page points while the offset is in zoomed ones: an anchor at
        // 1000 with scale 0.5 scrolls to 500. An unknown anchor leaves the offset alone, and
        // clamping handles one close to the end of the page.
        offset.y = *top * scale;
        scrollView_->setContentOffset(scrollView_->clampedOffset(offset));
    }
}

bool UIWebView::pageHasPendingPictures() const {
    return page_->hasPendingPictures();
}

void UIWebView::stopPagePictures() {
    page_->stopPictures();
}

void UIWebView::loadRequest(const NSURLRequest& request) {
    navigator_->load(request, UIWebViewNavigationTypeOther);
}

void UIWebView::loadHTMLString(const std::string& html, const NSURLPtr& baseURL) {
    navigator_->loadHTML(html, baseURL);
}

void UIWebView::stopLoading() {
    navigator_->stop();
}

void UIWebView::reload() {
    navigator_->reload();
}

void UIWebView::goBack() {
    navigator_->goBack();
}

void UIWebView::goForward() {
    navigator_->goForward();
}

bool UIWebView::canGoBack() const {
    return navigator_->canGoBack();
}

bool UIWebView::canGoForward() const {
    return navigator_->canGoForward();
}

bool UIWebView::isLoading() const {
    return navigator_->isLoading();
}

NSURLRequest UIWebView::request() const {
    return navigator_->currentRequest();
}

std::string UIWebView::pageText() const {
    return page_->text();
}

std::optional<CGRect> UIWebView::frameOfElement(const std::string& selector) const {
    auto r = page_->frameOfSelector(selector);
    if (!r) return std::nullopt;
    // The conversion goes up through the scroll view, so the result follows the current zoom and
    // scroll position and may lie outside the visible bounds.
    return page_->convertRectToView(*r, this);
}

std::optional<CGRect> UIWebView::frameOfLinkWithText(const std::string& text) const {
    auto r = page_->frameOfLinkWithText(text);
    if (!r) return std::nullopt;
    return page_->convertRectToView(*r, this);
}

bool UIWebView::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name != "delegate") return false;
    auto delegate = std::dynamic_pointer_cast<UIWebViewDelegate>(value);
    // An object of the wrong type is refused and the current delegate stays, whereas a null value
    // is accepted and clears it. The delegate is held weakly, so its owner must keep it alive.
    if (value && !delegate) return false;
    setDelegate(delegate);
    return true;
}

UIControl::Action UIWebView::actionNamed(const std::string& name) {
    // The view is the buttons' target, not the owner: the controls keep no reference to it.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    auto call = [weak](void (UIWebView::*method)()) -> UIControl::Action {
        return [weak, method](UIControl*, UIEvent*) {
            if (auto self = std::static_pointer_cast<UIWebView>(weak.lock())) ((*self).*method)();
        };
    };
    if (name == "goBack:" || name == "goBack") return call(&UIWebView::goBack);
    if (name == "goForward:" || name == "goForward") return call(&UIWebView::goForward);
    if (name == "reload:" || name == "reload") return call(&UIWebView::reload);
    if (name == "stopLoading:" || name == "stopLoading") return call(&UIWebView::stopLoading);
    return nullptr;
}

bool UIWebView::setNibProperty(const std::string& key, const nlohmann::ordered_json& value) {
    // A value that is not a boolean is reported as not handled, like an unknown key, and leaves
    // the setting unchanged.
    if (key == "scalesPageToFit" && value.is_boolean()) {
        setScalesPageToFit(value.get<bool>());
        return true;
    }
    return false;
}
