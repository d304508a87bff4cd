/*
 * Builds a zoomable page around one picture view and keeps the picture centred when a zoom ends.
 * create() and awakeFromNib() both lead to setUp(), which makes the picture view and makes the
 * page its own scroll delegate; the scroll view then asks it which view to scale and tells it when
 * zooming has ended.
 */
#include "Classes/ZBLibrary/Components/view/ZBZoomScrollView.h"

#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIGestureRecognizer.h"

std::shared_ptr<ZBZoomScrollView> ZBZoomScrollView::create(const CGRect& frame) {
    // setUp() cannot move into the constructor: it calls shared_from_this(), which needs a
    // shared_ptr that already owns the page.
    auto page = std::make_shared<ZBZoomScrollView>(frame);
    page->setUp();
    return page;
}

ZBZoomScrollView::ZBZoomScrollView() = default;
ZBZoomScrollView::ZBZoomScrollView(const CGRect& frame) : UIScrollView(frame) {}
ZBZoomScrollView::~ZBZoomScrollView() = default;

void ZBZoomScrollView::registerNibClass() {
    if (!NibLoader::isClassRegistered("ZBZoomScrollView"))
        NibLoader::registerViewClass<ZBZoomScrollView>("ZBZoomScrollView");
}

void ZBZoomScrollView::awakeFromNib() {
    UIScrollView::awakeFromNib();
    setUp();
}

void ZBZoomScrollView::setUp() {
    // A second call would add another picture view and another double tap recognizer.
    if (setUpDone_) return;
    setUpDone_ = true;
    auto picture = std::make_shared<ZBFadeImageView>(bounds());
    picture->setContentMode(UIViewContentModeScaleAspectFit);
    picture->setUserInteractionEnabled(true);
    picture->setMultipleTouchEnabled(true);
    imgview_ = picture;
    setMinimumZoomScale(kMinimumZoom);
    setMaximumZoomScale(kMaximumZoom);
    addSubview(picture);
    // The page is its own delegate; it is held weakly, so no cycle.
    setDelegate(std::dynamic_pointer_cast<UIScrollViewDelegate>(shared_from_this()));

    auto doubleTap = UITapGestureRecognizer::create();
    doubleTap->setNumberOfTapsRequired(2);
    const std::weak_ptr<UIResponder> weak = weak_from_this();
    doubleTap->addTarget([weak](UIGestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<ZBZoomScrollView>(weak.lock())) self->handleDoubleTap(recognizer);
    });
    addGestureRecognizer(doubleTap);
}

void ZBZoomScrollView::handleDoubleTap(UIGestureRecognizer&) {
    // At 0.5 or 1 a double tap goes to 2.5; at anything above 1, say 1.7, it goes back to 1.
    setZoomScale(zoomScale() <= 1 ? kMaximumZoom : 1.0, true);
}

std::shared_ptr<UIView> ZBZoomScrollView::viewForZoomingInScrollView(UIScrollView*) {
    return imgview_;
}

void ZBZoomScrollView::scrollViewDidEndZooming(UIScrollView*, UIView*, CGFloat) {
    if (!imgview_) return;
    CGRect picture = imgview_->frame();
    const CGRect page = frame();
    UIView::beginAnimations();
    UIView::setAnimationDuration(kCentringDuration);
    // On a page 320 wide, a picture zoomed to 160 gets x = (320 - 160) / 2 = 80. One zoomed to 800
    // starts at 0 and the page scrolls to (800 - 320) / 2 = 240, which shows its middle.
    if (page.size.width > picture.size.width) {
        picture.origin.x = (page.size.width - picture.size.width) / 2;
    } else {
        picture.origin.x = 0;
        setContentOffset(CGPointMake((picture.size.width - page.size.width) / 2, contentOffset().y));
    }
    if (page.size.height > picture.size.height) {
        picture.origin.y = (page.size.height - picture.size.height) / 2;
    } else {
        picture.origin.y = 0;
        // Reads the x offset back so that the horizontal centring just done is kept.
        setContentOffset(CGPointMake(contentOffset().x, (picture.size.height - page.size.height) / 2));
    }
    imgview_->setFrame(picture);
    UIView::commitAnimations();
}

void ZBZoomScrollView::resetPostion() {
    if (!imgview_) return;
    CGRect picture = imgview_->frame();
    const CGRect page = frame();
    // Unlike the centring after a zoom, this leaves the scroll offset alone, so a larger picture
    // gets a negative origin: 800 on a page of 320 gives -240.
    picture.origin.x = (page.size.width - picture.size.width) / 2;
    picture.origin.y = (page.size.height - picture.size.height) / 2;
    imgview_->setFrame(picture);
}
