#pragma once

#include "Classes/UI/Post/SliderView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Platform/UI/NibLoader.h"

#include <memory>
#include <string>

class ImgThread;
class Thread;

class ImageCellDelegate {
public:
    virtual ~ImageCellDelegate() = default;
    // A tile was tapped and the reader may open its thread.
    virtual void touchedAnElement(const std::shared_ptr<Thread>& thread) = 0;
};

// A row of the picture feed: two picture tiles, the right one hidden when the row holds a single thread. The
// delegate (the Home list) is not owned.
class ImageCell : public ZBTableCell, public NibConnectable, public SliderViewDelegate {
public:
    static constexpr const char* kNibName = "ImageCell";

    ImageCell() = default;
    std::string className() const override { return "ImageCell"; }
    static void registerNibClass();

    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override;
    void touchedSliderView(SliderView* sliderView) override;

    std::shared_ptr<ImageCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ImageCellDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<SliderView>& cellImage_left() const { return left_; }
    const std::shared_ptr<SliderView>& cellImage_right() const { return right_; }
    const std::shared_ptr<ImgThread>& aImgThread() const { return aImgThread_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    void fill(SliderView& tile, const std::shared_ptr<Thread>& thread);

    std::weak_ptr<ImageCellDelegate> delegate_;
    std::shared_ptr<SliderView> left_, right_;
    std::shared_ptr<ImgThread> aImgThread_;
};
