#pragma once

#include "Classes/UI/writer/ContentViewController.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIPageControl;

// The picture guide: five pages side by side in a paging scroll view, with a row of picture dots.
//   showType 1: laid over the window at the first start; pulling the last page on to the left (past 4.1 page
//               widths) ends it, once, and the main view comes.
//   showType 0: "功能介绍", pushed from the More tab; the last page only bounces, the back button leaves.
// Pages are made lazily (the current one and its neighbours) and stay once made. Its owner keeps it alive (the
// application delegate at the first start, the navigation controller when pushed); the pages hold it weakly.
class GuideViewController : public UIViewController, public UIScrollViewDelegate, public ContentViewControllerDelegate {
public:
    static constexpr int kNumberOfPages = 5;
    static constexpr double kEndPastPages = 4.1;

    GuideViewController() = default;
    std::string className() const override { return "GuideViewController"; }

    int showType() const { return showType_; }
    void setShowType(int type) { showType_ = type; }
    // How the first-start guide reaches the application's showMainView; called once.
    void setFinished(std::function<void()> finished) { finished_ = std::move(finished); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    void backAction();
    void loadScrollViewWithPage(int page);
    void changePage();
    // The guide ends: its view leaves and the main view comes (once).
    void pressEnterNextViewBtn() override;

    // --- UIScrollViewDelegate
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;
    void scrollViewDidScroll(UIScrollView* scrollView) override;

    // --- accessors
    const std::shared_ptr<UIScrollView>& guideScrollView() const { return guideScrollView_; }
    void setGuideScrollView(const std::shared_ptr<UIScrollView>& v) { guideScrollView_ = v; }
    const std::shared_ptr<UIPageControl>& guidePageControl() const { return guidePageControl_; }
    void setGuidePageControl(const std::shared_ptr<UIPageControl>& v) { guidePageControl_ = v; }
    // Slot i: page i once made, else empty.
    const std::vector<std::shared_ptr<ContentViewController>>& viewControllers() const { return viewControllers_; }
    const std::vector<std::string>& contentList() const { return contentList_; }
    void setContentList(const std::vector<std::string>& list) { contentList_ = list; }
    bool pageControlUsed() const { return pageControlUsed_; }
    bool finished() const { return ended_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    void redrawDots();
    void layoutPages();
    void takeOverBarStyle();

    std::shared_ptr<UIScrollView> guideScrollView_;
    std::shared_ptr<UIPageControl> guidePageControl_;
    std::vector<std::shared_ptr<ContentViewController>> viewControllers_;
    std::vector<std::string> contentList_;
    bool pageControlUsed_ = false;
    int showType_ = 0;
    std::function<void()> finished_;
    bool ended_ = false;
    // The bar's style before the guide turned it black translucent, given back when the guide leaves.
    bool barStyleTaken_ = false;
    UIBarStyle savedBarStyle_ = UIBarStyleDefault;
};
