#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIView.h"

#include <memory>
#include <string>
#include <vector>

class RichSegment;
class UIButton;

class RichSegmentDelegate {
public:
    virtual ~RichSegmentDelegate() = default;
    virtual void richSegment(RichSegment* segment, unsigned didSelectedAtIndex) = 0;
};

// A tab bar of picture buttons that behaves like CustomSegment: tabs tagged 1..n, one chosen at a time, a
// cover (tag 100) that locks the bar. Built by show() from titles and picture names, or from the buttons of
// its interface file (awakeFromNib). The delegate is not owned, for the same reason as CustomSegment's.
class RichSegment : public UIView, public NibConnectable {
public:
    RichSegment();
    explicit RichSegment(const CGRect& frame);
    std::string className() const override { return "RichSegment"; }

    static constexpr int kCoverTag = 100;

    void awakeFromNib() override;
    void show();
    void selectedButtonAction(UIButton* button);
    // Chooses a tab from code as if tapped; an index outside the tabs changes nothing.
    void setSelectedIndex(unsigned index);
    void enableUserInteraction();
    void forbidUserInteraction();

    std::shared_ptr<RichSegmentDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<RichSegmentDelegate>& d) { delegate_ = d; }
    UIImagePtr backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const UIImagePtr& image) { backgroundImage_ = image; }
    // The titles show() builds tabs for.
    const std::vector<std::string>& richSegmentItems() const { return items_; }
    void setRichSegmentItems(std::vector<std::string> items) { items_ = std::move(items); }
    const std::vector<std::string>& normalItemImages() const { return normalImages_; }
    void setNormalItemImages(std::vector<std::string> names) { normalImages_ = std::move(names); }
    const std::vector<std::string>& selectedItemImages() const { return selectedImages_; }
    void setSelectedItemImages(std::vector<std::string> names) { selectedImages_ = std::move(names); }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool s) { showsTouch_ = s; }
    bool enableRepeatTouch() const { return repeatTouch_; }
    void setEnableRepeatTouch(bool r) { repeatTouch_ = r; }
    unsigned selectedIndex() const { return selectedIndex_; }

    // The tab buttons (built by show or found in the interface file), left to right.
    std::vector<std::shared_ptr<UIButton>> tabButtons() const;

    // Interface files: the outlet "delegate"; the properties "enableRepeatTouch", "showsTouchWhenHighlighted",
    // "backgroundImage".
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    bool setNibProperty(const std::string& key, const nlohmann::ordered_json& value) override;
    static void registerNibClass();

private:
    void addCover();
    void connect(const std::shared_ptr<UIButton>& button);
    std::weak_ptr<RichSegmentDelegate> delegate_;
    UIImagePtr backgroundImage_;
    std::vector<std::string> items_, normalImages_, selectedImages_;
    std::vector<std::weak_ptr<UIButton>> nibButtons_;
    bool showsTouch_ = false, repeatTouch_ = false;
    unsigned selectedIndex_ = 0;
};
