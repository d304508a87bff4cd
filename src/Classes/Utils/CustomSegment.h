#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIControl.h"

#include <memory>
#include <string>
#include <vector>

class UIButton;
class UIImageView;

class CustomSegmentDelegate {
public:
    virtual ~CustomSegmentDelegate() = default;
    // Every change of tab, by a tap or by setSelectedIndex.
    virtual void didSelectedSegmentAtIndex(int index) = 0;
};

// The text tab bar above the lists: equal-width tabs over a background picture, with a selection picture that
// slides under the chosen tab. The screen sets the titles, the two pictures and the delegate, then calls show()
// once. While a list loads, the screen locks the bar (forbidUserInteraction) so that it takes no taps.
//
// The delegate is not owned: the screens that own a bar are its delegates, and owning them back would keep
// every visited screen alive.
class CustomSegment : public UIControl, public NibConnectable {
public:
    CustomSegment();
    explicit CustomSegment(const CGRect& frame);
    ~CustomSegment() override;
    std::string className() const override { return "CustomSegment"; }

    static constexpr int kCoverTag = 100;
    static constexpr double kSlideDuration = 0.2;

    // Builds the bar: background, selection picture, the tabs tagged 1..n, the cover. Tab 0 starts chosen and
    // the delegate is not told.
    void show();
    // A tab was tapped (or chosen from code): the selection slides under it and the delegate hears of it.
    void selectedButtonAction(UIButton* button);
    // Chooses a tab from code as if tapped. An index outside the tabs changes nothing.
    void setSelectedIndex(int index);
    void enableUserInteraction();
    void forbidUserInteraction();

    const std::vector<std::string>& customSegmentItems() const { return items_; }
    void setCustomSegmentItems(std::vector<std::string> items) { items_ = std::move(items); }
    UIImagePtr backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const UIImagePtr& image) { backgroundImage_ = image; }
    UIImagePtr selectedImage() const { return selectedImage_; }
    void setSelectedImage(const UIImagePtr& image) { selectedImage_ = image; }
    const std::shared_ptr<UIImageView>& selectedImageView() const { return selectedImageView_; }
    int selectedIndex() const { return selectedIndex_; }
    std::shared_ptr<CustomSegmentDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CustomSegmentDelegate>& d) { delegate_ = d; }

    // The tab buttons, left to right (empty before show).
    std::vector<std::shared_ptr<UIButton>> tabButtons() const;

    // Interface files: the outlet "delegate", the properties "items" (a list of titles), "backgroundImage" and
    // "selectedImage" (picture names).
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    bool setNibProperty(const std::string& key, const nlohmann::ordered_json& value) override;
    static void registerNibClass();

private:
    CGFloat tabWidth() const;
    std::vector<std::string> items_;
    UIImagePtr backgroundImage_, selectedImage_;
    std::shared_ptr<UIImageView> selectedImageView_;
    int selectedIndex_ = 0;
    std::weak_ptr<CustomSegmentDelegate> delegate_;
    bool shown_ = false;
};
