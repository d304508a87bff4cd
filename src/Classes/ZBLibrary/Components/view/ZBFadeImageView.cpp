/*
 * Fades pictures in and out and keeps the view's place at the image manager in step with its key.
 * A delivery comes in through ZBImage() and goes to the animated setImage(); if a picture is
 * already up, the new one waits in pending_ until animationStopped() swaps it in and fadeIn()
 * brings the view back.
 */
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"

#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Platform/UI/NibLoader.h"

ZBFadeImageView::ZBFadeImageView() = default;

ZBFadeImageView::ZBFadeImageView(const CGRect& frame) : UIImageView(frame) {}

ZBFadeImageView::~ZBFadeImageView() {
    withdraw(key_);
}

void ZBFadeImageView::registerNibClass() {
    if (!NibLoader::isClassRegistered("ZBFadeImageView"))
        NibLoader::registerViewClass<ZBFadeImageView>("ZBFadeImageView");
}

void ZBFadeImageView::withdraw(const std::string& key) {
    if (key.empty()) return;
    // Only the manager the key was set for can hold the view; when it is gone there is nothing to withdraw, and
    // no manager is made just for that.
    if (auto manager = manager_.lock()) manager->cancelFetch(key, this);
}

void ZBFadeImageView::setKey(const std::string& key) {
    if (key == key_) return;
    // Has to run while key_ still holds the old key, the one the manager knows the view by.
    withdraw(key_);
    key_ = key;
    if (!key_.empty() && manager_.expired()) manager_ = ZBImageManager::sharedInstance();
}

void ZBFadeImageView::fadeIn() {
    UIView::beginAnimations();
    UIView::setAnimationDuration(kFadeDuration);
    setAlpha(1);
    UIView::commitAnimations();
}

void ZBFadeImageView::setImage(const UIImagePtr& image, bool animate) {
    if (!this->image()) {
        // Made invisible before the picture is set, so that it does not flash at full strength
        // ahead of the fade.
        setAlpha(0);
        UIImageView::setImage(image);
        fadeIn();
        return;
    }
    if (!animate) {
        UIImageView::setImage(image);
        return;
    }
    // If B arrives while the view fades out for A, B replaces A here and the count goes up, so A's
    // end does nothing and B's end shows B.
    pending_ = image;
    const unsigned generation = ++fadeGeneration_;
    // Held weakly, so a running fade does not keep a discarded view alive.
    const std::weak_ptr<UIResponder> weak = weak_from_this();
    UIView::beginAnimations();
    UIView::setAnimationDuration(kFadeDuration);
    UIView::setAnimationDidStopSelector([weak, generation](const std::string& id, bool finished, void* context) {
        auto self = std::static_pointer_cast<ZBFadeImageView>(weak.lock());
        // A later fade-out took over: its own end shows the newest picture.
        if (self && self->fadeGeneration_ == generation) self->animationStopped(id, finished, context);
    });
    setAlpha(0);
    UIView::commitAnimations();
}

void ZBFadeImageView::animationStopped(const std::string&, bool, void*) {
    if (!pending_) return;
    UIImageView::setImage(pending_);
    pending_.reset();
    fadeIn();
}

void ZBFadeImageView::ZBImage(const std::shared_ptr<UIImage>& image, bool fetchResult, const std::shared_ptr<void>&) {
    if (!fetchResult) return;
    // From here on cancel() leaves the manager alone; the destructor and a change of key still
    // withdraw.
    loadFinished_ = true;
    setImage(image, true);
}

void ZBFadeImageView::cancel() {
    if (!loadFinished_) withdraw(key_);
}
