#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIView.h"

#include <atomic>
#include <memory>
#include <string>

class SliderView;
class Thread;
class UIButton;
class UIImageView;
class UILabel;
class UIControl;
class ZBFadeImageView;

class SliderViewDelegate {
public:
    virtual ~SliderViewDelegate() = default;
    virtual void touchedSliderView(SliderView* sliderView) = 0;
};

// A picture tile with its title on a dark strip along the bottom: the home slides, the two tiles of a picture-feed
// row, the picture of a poll row. Taps reach the delegate only while `interActionEnable` is on.
//
// The delegate is not owned: it is the row or screen that owns the tile, and owning it back would keep every row
// ever shown alive.
class SliderView : public UIView, public NibConnectable {
public:
    static constexpr CGFloat kStripHeight = 30;

    // Built in code: the strip always shows its picture and is not kept in `bg`.
    explicit SliderView(const CGRect& frame);
    // Built from an interface file (which gives the frame): the strip is kept in `bg` and styled by `mode`.
    SliderView(const CGRect& frame, bool fromInterfaceFile);
    ~SliderView() override;
    std::string className() const override { return "SliderView"; }
    // Lets interface files name the class; idempotent.
    static void registerNibClass();

    // The placeholder while pictures are shown; with pictures off the tile shows the "no picture" picture of its size.
    void setDefaultImg(const UIImagePtr& image);
    void setTitleTextSize(float size);
    // Shows `aSlide`: its subject and its picture (or the "no picture" picture with pictures off).
    void refreshViewContents();
    void touchSliderAction(UIControl* sender);

    // The bundle picture shown for this tile's size with pictures off.
    std::string noPictureName() const;

    std::shared_ptr<SliderViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SliderViewDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<Thread>& aSlide() const { return aSlide_; }
    void setASlide(const std::shared_ptr<Thread>& t) { aSlide_ = t; }
    const std::shared_ptr<ZBFadeImageView>& slideImg() const { return slideImg_; }
    const std::shared_ptr<UILabel>& slideTitle() const { return slideTitle_; }
    const std::shared_ptr<UIButton>& button() const { return button_; }
    float titleTextSize() const { return titleTextSize_; }
    const UIImagePtr& defaultImg() const { return defaultImg_; }
    bool interActionEnable() const { return interActionEnable_; }
    void setInterActionEnable(bool e) { interActionEnable_ = e; }
    unsigned mode() const { return mode_; }
    void setMode(unsigned m) { mode_ = m; }
    const std::shared_ptr<UIImageView>& bg() const { return bg_; }

    // Interface files: the outlet "delegate".
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    void build(bool fromInterfaceFile);
    void showNoPicture();

    std::weak_ptr<SliderViewDelegate> delegate_;
    std::shared_ptr<Thread> aSlide_;
    std::shared_ptr<ZBFadeImageView> slideImg_;
    std::shared_ptr<UILabel> slideTitle_;
    std::shared_ptr<UIButton> button_;
    float titleTextSize_ = 0;
    UIImagePtr defaultImg_;
    std::atomic<bool> interActionEnable_{true};
    unsigned mode_ = 0;
    std::shared_ptr<UIImageView> bg_;
};

using SliderViewPtr = std::shared_ptr<SliderView>;
