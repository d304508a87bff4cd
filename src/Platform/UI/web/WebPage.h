#pragma once

#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWebView.h"
#include "Platform/UI/web/WebURL.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UITextField;
class UIImage;

namespace tarvel::net {
class HttpQueue;
class HttpRequest;
} // namespace tarvel::net

namespace litehtml {
class document;
class element;
} // namespace litehtml

namespace tarvel::web {

class PageContainer;
class PageTile;
class FieldReturnHandler;

// The laid-out page inside the web view's scroll view: owns the HTML document, draws it in tiles (so a long page
// never needs one huge picture), fetches its pictures, puts a text field over every text and password input and
// turns taps on links and submit buttons into navigations for the owner to judge.
class WebPage : public UIView {
public:
    struct Callbacks {
        // A link was tapped or a form submitted.
        std::function<void(const NSURLRequest&, UIWebViewNavigationType)> navigate;
        // The last picture the page was waiting for came in (or failed).
        std::function<void()> picturesSettled;
        // The page's laid-out size changed (a picture came in, the width changed).
        std::function<void()> sizeChanged;
    };

    WebPage();
    ~WebPage() override;
    std::string className() const override { return "UIWebDocumentView"; }

    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

    // Replaces what is shown by the HTML text (UTF-8), whose links and pictures are read against `address`.
    // `gb18030Forms`: the page came in a Chinese legacy encoding, so its forms are sent that way.
    void show(const std::string& html, const URLParts& address, bool gb18030Forms);
    // Lays the page out again when the viewport changed (width in points).
    void setViewport(CGSize viewport);
    CGSize documentSize() const { return documentSize_; }

    // Pictures still on their way.
    bool hasPendingPictures() const;
    // Drops every picture transfer (nothing more will settle).
    void stopPictures();

    // The top of the element a fragment names (id, or an anchor's name), in page coordinates.
    std::optional<CGFloat> anchorTop(const std::string& fragment) const;
    std::string text() const;
    std::optional<CGRect> frameOfSelector(const std::string& selector) const;
    std::optional<CGRect> frameOfLinkWithText(const std::string& text) const;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    // --- used by the container and the tiles
    void drawTile(const CGRect& tileFrame);
    std::shared_ptr<UIImage> pictureFor(const std::string& src, const std::string& baseurl) const;
    void requestPicture(const std::string& src, const std::string& baseurl);
    void setBaseFromPage(const std::string& href);
    void submitFromField(UITextField* field);

private:
    struct Control;
    struct Picture;
    void buildControls();
    void layoutDocument();
    void placeControls();
    void rebuildTiles();
    void scheduleRelayout();
    void handleTap(CGPoint point);
    void toggle(Control& control);
    void submitForm(const std::shared_ptr<litehtml::element>& form,
                    const std::shared_ptr<litehtml::element>& submitter);
    std::optional<URLParts> resolveReference(const std::string& ref) const;
    std::string pictureKey(const std::string& src, const std::string& baseurl) const;

    Callbacks callbacks_;
    std::unique_ptr<PageContainer> container_;
    std::shared_ptr<litehtml::document> document_;
    URLParts address_;
    URLParts base_;
    bool gb18030Forms_ = false;
    CGSize viewport_{};
    CGSize documentSize_{};
    int laidOutWidth_ = -1;
    std::vector<std::shared_ptr<PageTile>> tiles_;
    std::vector<Control> controls_;
    std::shared_ptr<FieldReturnHandler> returnHandler_;
    std::map<std::string, Picture> pictures_;
    std::shared_ptr<tarvel::net::HttpQueue> pictureQueue_;
    bool relayoutScheduled_ = false;
    CGPoint touchStart_{};
    bool touchTracking_ = false;
    std::shared_ptr<bool> alive_;
};

} // namespace tarvel::web
