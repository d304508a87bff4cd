#pragma once

#include "Platform/UI/UIScrollView.h"

#include <memory>

class ZBFadeImageView;
class UIGestureRecognizer;

// One zoomable page of a picture browser: a scroll view holding one aspect-fit fading picture view that fills
// it. Pinching zooms between 0.5 and 2.5 times, a double tap toggles between 2.5 and 1, and after a zoom the
// picture is centred along each axis where it is smaller than the page, with the middle of it shown where it is
// larger. The browsers fetch the picture into imgview() themselves.
class ZBZoomScrollView : public UIScrollView, public UIScrollViewDelegate {
public:
    static constexpr CGFloat kMinimumZoom = 0.5;
    static constexpr CGFloat kMaximumZoom = 2.5;
    static constexpr double kCentringDuration = 0.5;

    // A page set up with its picture view, zoom limits, delegate and double tap.
    static std::shared_ptr<ZBZoomScrollView> create(const CGRect& frame);
    // The bare view for interface files; awakeFromNib() sets it up. Use create() in code.
    ZBZoomScrollView();
    explicit ZBZoomScrollView(const CGRect& frame);
    ~ZBZoomScrollView() override;
    std::string className() const override { return "ZBZoomScrollView"; }
    static void registerNibClass();
    void awakeFromNib() override;

    void handleDoubleTap(UIGestureRecognizer& recognizer);
    // Centres the picture view in the page without animation (its size stays).
    void resetPostion();

    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView* scrollView) override;
    void scrollViewDidEndZooming(UIScrollView* scrollView, UIView* view, CGFloat scale) override;

    const std::shared_ptr<ZBFadeImageView>& imgview() const { return imgview_; }
    void setImgview(const std::shared_ptr<ZBFadeImageView>& view) { imgview_ = view; }

private:
    void setUp();

    std::shared_ptr<ZBFadeImageView> imgview_;
    bool setUpDone_ = false;
};

using ZBZoomScrollViewPtr = std::shared_ptr<ZBZoomScrollView>;
