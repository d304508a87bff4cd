#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIControl.h"

class UIImageView;

// A row of dots, one per page, as image-view subviews in page order. A tap left of the middle goes one page
// back, right of it one page on, and sends ValueChanged. The control sets a dot's picture only while the dot
// still shows one of its own pictures, so an owner that restyles the dots keeps its styling; layout places the
// dots' centres and leaves their sizes alone.
class UIPageControl : public UIControl {
public:
    UIPageControl();
    explicit UIPageControl(const CGRect& frame);
    std::string className() const override { return "UIPageControl"; }

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    // Kept within 0 ... numberOfPages - 1.
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool h);
    bool defersCurrentPageDisplay() const { return defers_; }
    void setDefersCurrentPageDisplay(bool d) { defers_ = d; }
    void updateCurrentPageDisplay();

    CGSize sizeForNumberOfPages(int n) const;
    void layoutSubviews() override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;

private:
    void rebuild();
    void refreshDots();
    int pages_ = 0, current_ = 0;
    int shown_ = 0; // the page the dots show (differs while display is deferred)
    bool hidesForSingle_ = false, defers_ = false;
    std::vector<std::shared_ptr<UIImageView>> dots_;
    UIImagePtr onDot_, offDot_;
};
