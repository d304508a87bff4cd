#pragma once

#include "Classes/ZBLibrary/Components/view/ZBImageProtocol.h"
#include "Platform/UI/UIImageView.h"

#include <memory>
#include <string>

class ZBImageManager;

// The picture view that receives pictures from the image manager: a delivered picture fades in over 0.75 s on
// an empty view, or the earlier picture fades out and the new one in (0.75 s each). `key` is the key of the
// request the view waits for; cancel() and the view's end withdraw it from the image manager.
class ZBFadeImageView : public UIImageView, public ZBImageProtocol {
public:
    static constexpr double kFadeDuration = 0.75;

    ZBFadeImageView();
    explicit ZBFadeImageView(const CGRect& frame);
    ~ZBFadeImageView() override;
    std::string className() const override { return "ZBFadeImageView"; }
    // Lets interface files name the class.
    static void registerNibClass();

    using UIImageView::setImage;
    // Shows a picture: faded in on an empty view (whatever `animate` says); with a picture shown, faded out and
    // the new one in when animating, else set at once.
    void setImage(const UIImagePtr& image, bool animate);
    // The end of the fade-out: shows the pending picture and fades it in.
    void animationStopped(const std::string& animationID, bool finished, void* context);
    // A delivered picture is shown (faded); a failed download leaves the view as it is.
    void ZBImage(const std::shared_ptr<UIImage>& image, bool fetchResult, const std::shared_ptr<void>& info) override;
    // Unless the picture has been shown, withdraws the view from the image manager's list for its key.
    void cancel();

    const std::string& key() const { return key_; }
    // A different key withdraws the view from the old key's list, so a picture asked for before the view was
    // reused can never replace the one it shows now.
    void setKey(const std::string& key);
    bool loadFinished() const { return loadFinished_; }
    void setLoadFinished(bool finished) { loadFinished_ = finished; }

private:
    void fadeIn();
    void withdraw(const std::string& key);

    std::string key_;
    UIImagePtr pending_;
    bool loadFinished_ = false;
    // Counts fade-outs, so that only the end of the latest one shows its picture.
    unsigned fadeGeneration_ = 0;
    // The image manager the key was set for (the shared one); not kept alive by the view.
    std::weak_ptr<ZBImageManager> manager_;
};

using ZBFadeImageViewPtr = std::shared_ptr<ZBFadeImageView>;
