/*
 * Declares a screen that is the delegate of its own parts: the segment bar, the table, the slide
 * tiles and the scroll view report to it, and it passes the work between them. Outlets arrive by
 * name through setOutlet and are emptied in viewDidUnload, so their accessors can return null.
 * postType_ mirrors the kind handed to the table, and pageControlUsed_ tells whether the dots or
 * the scroll lead.
 */
#pragma once

#include "Classes/UI/Post/SliderView.h"
#include "Classes/UI/TabRootChrome.h"
#include "Classes/Utils/CustomSegment.h"
#include "Classes/Utils/LoadedTitleView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableDelegate.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class HomeTableController;
class UIBarButtonItem;
class UIButton;
class UIControl;
class UIImageView;
class UIPageControl;
class UIView;

// The 首页 tab's root screen: six home feeds chosen with a segmented bar, the slide show above the focus feed,
// the refresh button (a spinner while a refresh runs), the compose button and, for a member, the member title.
class PostViewController : public UIViewController,
                           public LoadedTitleViewDelegate,
                           public CustomSegmentDelegate,
                           public NetworkProtocol,
                           public ZBTableDelegate,
                           public SliderViewDelegate,
                           public UIScrollViewDelegate {
public:
    static constexpr const char* kTitle = "首页";
    static constexpr const char* kIcon = "icon_post.png";
    static constexpr const char* kNavigationTitle = "Tarvel论坛";
    static constexpr const char* kPageName = "首页";
    // The shared tag by which tableLoadDone finds the spinner.
    static constexpr int kBusyViewTag = tab_root::kBusyViewTag;
    // The number of tiles made in viewDidLoad, and so the most slides shown; a shorter reply hides
    // the rest.
    static constexpr int kSlideCount = 5;
    // Both the width of a tile and the step between tiles. Paging and the dots go by the scroll
    // view's frame width, so the two must agree for a tile to fill a page.
    static constexpr CGFloat kSlideWidth = 320;

    // The feeds in the order of the segmented bar.
    struct Feed {
        const char* title;
        // Handed to setCellType and kept in postType_; the value "index" also makes a refresh ask
        // for slides.
        const char* kind;
        bool backgroundShown;
        bool separators;
    };
    static const std::vector<Feed>& feeds();

    PostViewController();
    ~PostViewController() override;
    std::string className() const override { return "PostViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    void showRefreshActivty();
    void refreshAction(UIControl* sender);
    void rightBtnAction(UIControl* sender);
    void pullDownBtnAction(UIControl* sender) override;

    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;
    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void changePage(UIControl* sender);
    void touchedSliderView(SliderView* sliderView) override;

    void didSelectedSegmentAtIndex(int index) override;

    // These three bracket a load: either start locks the segment bar and tableLoadDone frees it,
    // so each start needs its end.
    void tableRefreshWillStart() override;
    void tableMoreWillStart() override;
    void tableLoadDone(bool success, const NetworkData& data) override;

    // These take the reply to the slide request; the feed's own replies go to HomeTableController.
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    void loginSuccessed();

    // --- outlets and state
    const std::shared_ptr<CustomSegment>& postSegment() const { return postSegment_; }
    const std::shared_ptr<HomeTableController>& homeTableCtrl() const { return homeTableCtrl_; }
    const std::shared_ptr<UIView>& tableSliderViews() const { return tableSliderViews_; }
    const std::shared_ptr<UIScrollView>& tableSliderScroll() const { return tableSliderScroll_; }
    const std::shared_ptr<UIPageControl>& sliderPageCtrl() const { return sliderPageCtrl_; }
    const std::shared_ptr<UIImageView>& bg_imgView() const { return bg_imgView_; }
    const std::shared_ptr<SliderView>& tableSliderView() const { return tableSliderView_; }
    const std::shared_ptr<UIBarButtonItem>& leftBtn() const { return leftBtn_; }
    const std::shared_ptr<UIButton>& rightBtn() const { return rightBtn_; }
    const std::shared_ptr<LoadedTitleView>& titleView() const { return titleView_; }
    const std::string& postType() const { return postType_; }
    bool pageControlUsed() const { return pageControlUsed_; }
    // The slide tiles of the scroll view, in subview order.
    std::vector<std::shared_ptr<SliderView>> slideTiles() const;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    // Gives an owning pointer to the wanted base, or null when no shared_ptr owns the screen, as
    // in the constructor and the destructor.
    template <class T> std::shared_ptr<T> selfAs() { return std::dynamic_pointer_cast<T>(weak_from_this().lock()); }
    void registerObservers();
    void removeObservers();

    std::shared_ptr<CustomSegment> postSegment_;
    std::shared_ptr<HomeTableController> homeTableCtrl_;
    std::shared_ptr<UIView> tableSliderViews_;
    std::shared_ptr<UIScrollView> tableSliderScroll_;
    std::shared_ptr<UIPageControl> sliderPageCtrl_;
    std::shared_ptr<UIImageView> bg_imgView_;
    std::shared_ptr<SliderView> tableSliderView_;
    // Held here as well as in the navigation item, so that tableLoadDone can put it back after the
    // spinner.
    std::shared_ptr<UIBarButtonItem> leftBtn_;
    std::shared_ptr<UIButton> rightBtn_;
    std::shared_ptr<LoadedTitleView> titleView_;
    // Empty until viewDidLoad chooses the first feed.
    std::string postType_;
    // True from a tap on the dots until a drag begins, a scroll slows to a stop or a shorter slide
    // reply moves the strip.
    bool pageControlUsed_ = false;
    bool observing_ = false;
    // Has a meaning only while observing_ is true.
    int reloadPicToken_ = 0;
};
