/*
 * Shows the guide as a row of full-width pages in a paging scroll view, with dots that mark the
 * current one. Scrolling and the page control both lead to loadScrollViewWithPage, which creates
 * pages on demand, so the current page and its neighbours are ready before they slide in. The bar
 * style is borrowed while the screen is visible and given back when it goes. Leaving through
 * pressEnterNextViewBtn removes the view and runs the finish callback once.
 */
#include "Classes/UI/writer/GuideViewController.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIPageControl.h"
#include "Platform/UI/UIView.h"

#include <cmath>
#include <cstdio>

namespace {

std::string pictureName(const char* format, int n) {
    // The format must take exactly one int. Both names used here fit the buffer with any int; a
    // longer one would be cut to 31 characters.
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// A dot resized about its own centre.
void styleDot(UIImageView& dot, CGFloat side, const std::string& picture) {
    // Example: centre (10, 10) with side 12 gives a frame at (4, 4), so growing and shrinking do
    // not move the dot.
    const CGPoint c = dot.center();
    dot.setFrame(CGRectMake(c.x - side / 2, c.y - side / 2, side, side));
    dot.setImage(UIImage::imageNamed(picture));
}

} // namespace

bool GuideViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "guideScrollView")
        return (guideScrollView_ = std::dynamic_pointer_cast<UIScrollView>(value)) != nullptr;
    if (name == "guidePageControl")
        return (guidePageControl_ = std::dynamic_pointer_cast<UIPageControl>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

UIControl::Action GuideViewController::actionNamed(const std::string& name) {
    if (name == "changePage:") return [this](UIControl*, UIEvent*) { changePage(); };
    if (name == "backAction:") return [this](UIControl*, UIEvent*) { backAction(); };
    return nullptr;
}

void GuideViewController::takeOverBarStyle() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto bar = navigation->navigationBar();
    // Called on load and again on each appearance. Without the flag the second call would save the
    // translucent style set by the first, and the original one would be lost.
    if (!barStyleTaken_) {
        savedBarStyle_ = bar->barStyle();
        barStyleTaken_ = true;
    }
    bar->setBarStyle(UIBarStyleBlackTranslucent);
}

void GuideViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    takeOverBarStyle();

    // Empty slots drop the pages of an earlier load, so they are built again for the new scroll
    // view.
    viewControllers_.assign(kNumberOfPages, nullptr);

    if (guideScrollView_) {
        const CGRect f = guideScrollView_->frame();
        guideScrollView_->setContentSize(CGSizeMake(f.size.width * kNumberOfPages, f.size.height));
        guideScrollView_->setPagingEnabled(true);
        guideScrollView_->setScrollsToTop(false);
        guideScrollView_->setBounces(true);
        guideScrollView_->setAlwaysBounceVertical(false);
        guideScrollView_->setShowsHorizontalScrollIndicator(false);
        guideScrollView_->setShowsVerticalScrollIndicator(false);
    }
    if (guidePageControl_) {
        guidePageControl_->setNumberOfPages(kNumberOfPages);
        guidePageControl_->setCurrentPage(0);
    }
    redrawDots();

    // The second page is loaded as well so that the first swipe already has something to show.
    loadScrollViewWithPage(0);
    loadScrollViewWithPage(1);
}

void GuideViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    takeOverBarStyle();
    // Pushed, the view has its final size only now (the bar turned translucent gives it the whole screen).
    layoutPages();
}

void GuideViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Repeated in case the frame changed during the transition; with an unchanged frame it sets
    // the same values again.
    layoutPages();
}

void GuideViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // The screens below were laid out for the bar as it was.
    if (auto navigation = navigationController(); navigation && barStyleTaken_) {
        navigation->navigationBar()->setBarStyle(savedBarStyle_);
        // Lets the next appearance save the bar's style afresh.
        barStyleTaken_ = false;
    }
}

void GuideViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    guideScrollView_.reset();
    guidePageControl_.reset();
}

// Fits the content size and the loaded pages to the current frame: at width 320, page 2 starts at
// x 640. viewIfLoaded keeps this from loading a view just to place it.
void GuideViewController::layoutPages() {
    if (!guideScrollView_) return;
    const CGRect f = guideScrollView_->frame();
    guideScrollView_->setContentSize(CGSizeMake(f.size.width * kNumberOfPages, f.size.height));
    for (int p = 0; p < int(viewControllers_.size()); ++p) {
        if (!viewControllers_[p]) continue;
        if (auto v = viewControllers_[p]->viewIfLoaded())
            v->setFrame(CGRectMake(f.size.width * p, 0, f.size.width, f.size.height));
    }
}

void GuideViewController::backAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void GuideViewController::loadScrollViewWithPage(int page) {
    // Callers pass page - 1 and page + 1 unchecked, so the ends of the row are caught here.
    if (page < 0 || page >= kNumberOfPages) return;
    if (viewControllers_.size() != size_t(kNumberOfPages)) viewControllers_.assign(kNumberOfPages, nullptr);
    auto& slot = viewControllers_[page];
    if (!slot) {
        slot = std::make_shared<ContentViewController>(unsigned(page));
        // shared_from_this needs the guide to be owned by a shared_ptr already, which therefore
        // has to be true before its view loads.
        slot->setC_delegate(std::dynamic_pointer_cast<ContentViewControllerDelegate>(shared_from_this()));
    }
    // Asking for the view loads it and connects its outlets, so contentImgView is read after this.
    // The superview test below lets a page be added and given its picture once, however often it
    // is requested. Pictures count from 1: page 0 shows "bg_guide1".
    auto pageView = slot->view();
    if (guideScrollView_ && pageView && !pageView->superview()) {
        const CGRect f = guideScrollView_->frame();
        pageView->setFrame(CGRectMake(f.size.width * page, 0, f.size.width, f.size.height));
        guideScrollView_->addSubview(pageView);
        if (auto picture = slot->contentImgView())
            picture->setImage(UIImage::imageNamed(pictureName("bg_guide%d", page + 1)));
    }
    redrawDots();
}

void GuideViewController::redrawDots() {
    if (!guidePageControl_) return;
    const int current = guidePageControl_->currentPage();
    // Counts image views alone, so another kind of subview does not shift the numbering. With page
    // 1 current, the second dot gets side 12 and "pagedot2.png", the others side 9.
    int index = 0;
    for (const auto& sub : guidePageControl_->subviews()) {
        auto dot = std::dynamic_pointer_cast<UIImageView>(sub);
        if (!dot) continue;
        if (index == current)
            styleDot(*dot, 12, pictureName("pagedot%d.png", index + 1));
        else
            styleDot(*dot, 9, "pagedot_default.png");
        ++index;
    }
}

void GuideViewController::scrollViewWillBeginDragging(UIScrollView*) {
    pageControlUsed_ = false;
}

void GuideViewController::scrollViewDidEndDecelerating(UIScrollView*) {
    pageControlUsed_ = false;
}

void GuideViewController::scrollViewDidScroll(UIScrollView* scrollView) {
    if (pageControlUsed_ || ended_ || !scrollView) return;
    const CGFloat w = scrollView->frame().size.width;
    if (w <= 0) return;
    const CGFloat x = scrollView->contentOffset().x;
    // Only show type 1 ends by scrolling past the limit. The return matters, as the view has been
    // removed by then and no page is needed any more.
    if (x > kEndPastPages * w && showType_ == 1) {
        pressEnterNextViewBtn();
        return;
    }
    // Rounds to the page that fills more than half of the width: at width 320, x 100 gives page 0
    // and x 200 gives page 1.
    const int page = int(std::floor((x - w / 2) / w)) + 1;
    // Set before the pages are loaded, because loading redraws the dots from the control's current
    // page.
    if (guidePageControl_) guidePageControl_->setCurrentPage(page);
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);
}

void GuideViewController::changePage() {
    if (!guidePageControl_) return;
    const int page = guidePageControl_->currentPage();
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);
    if (guideScrollView_) {
        const CGRect f = guideScrollView_->frame();
        guideScrollView_->scrollRectToVisible(CGRectMake(f.size.width * page, 0, f.size.width, f.size.height), true);
    }
    // Makes scrollViewDidScroll ignore the animated scroll, whose halfway offsets would set the
    // control back to pages in between. The next drag or the end of a deceleration clears it.
    pageControlUsed_ = true;
}

void GuideViewController::pressEnterNextViewBtn() {
    // The rest of the drag and its bounce keep scrolling past the edge: the main view comes once.
    if (ended_) return;
    ended_ = true;
    if (auto v = viewIfLoaded()) v->removeFromSuperview();
    // Moved out before the call, so the callback may replace or release what the controller holds
    // while it runs. The member is then set to null explicitly, since a move alone does not
    // promise to leave it empty.
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished();
}
