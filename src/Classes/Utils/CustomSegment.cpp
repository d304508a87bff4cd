/*
 * Builds a row of equal-width text tabs and moves a selection picture under the chosen one. The
 * titles and pictures are stored first, from code or through setNibProperty, and show then turns
 * them into subviews. A tap and setSelectedIndex both end in selectedButtonAction, which restyles
 * the tabs, slides the picture, stores the index and tells the delegate. Tags link the parts: tab
 * i carries tag i + 1, and a cover view with its own tag blocks taps while it is visible.
 */
#include "Classes/Utils/CustomSegment.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"

namespace {

// The comma expression runs the registration during static initialisation and then yields true.
// The check inside registerNibClass lets it be called again without registering twice.
const bool gRegistered = (CustomSegment::registerNibClass(), true);

// Any value that is not a string gives null, so such a value in an interface file clears the
// picture.
UIImagePtr pictureFrom(const nlohmann::ordered_json& value) {
    if (!value.is_string()) return nullptr;
    return UIImage::imageNamed(value.get<std::string>());
}

} // namespace

void CustomSegment::registerNibClass() {
    if (!NibLoader::isClassRegistered("CustomSegment")) NibLoader::registerViewClass<CustomSegment>("CustomSegment");
}

CustomSegment::CustomSegment() {
    setBackgroundColor(UIColor::clearColor());
}

CustomSegment::CustomSegment(const CGRect& frame) : UIControl(frame) {
    setBackgroundColor(UIColor::clearColor());
}

CustomSegment::~CustomSegment() = default;

// A bar 320 wide with 4 titles gives tabs of 80. The empty check avoids a division by zero.
CGFloat CustomSegment::tabWidth() const {
    return items_.empty() ? 0 : bounds().size.width / static_cast<CGFloat>(items_.size());
}

// The object must already be held by a shared_ptr, because shared_from_this is used below; that
// rules out calling this from a constructor. Titles have to be in place by now, since the buttons
// are made only here.
void CustomSegment::show() {
    (void)gRegistered;
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    const CGFloat w = tabWidth();
    auto background = std::make_shared<UIImageView>(CGRectMake(0, 0, W, H));
    background->setImage(backgroundImage_);
    addSubview(background);

    auto self = std::static_pointer_cast<CustomSegment>(shared_from_this());
    // The handlers hold the bar weakly: the bar owns its buttons, so a strong capture would form a
    // cycle and keep both alive.
    std::weak_ptr<CustomSegment> weak = self;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setBackgroundColor(UIColor::clearColor());
        button->setFrame(CGRectMake(w * static_cast<CGFloat>(i), 0, w, H));
        button->setTitle(items_[i], UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
        button->setTitleColor(UIColor::darkGrayColor(), UIControlStateNormal);
        button->setTitleColor(UIColor::darkGrayColor(), UIControlStateHighlighted);
        // Tags start at 1 because tabButtons accepts only tags from 1 up; selectedButtonAction
        // subtracts 1 again.
        button->setTag(static_cast<int>(i) + 1);
        button->addTarget(
            self,
            [weak](UIControl* sender, UIEvent*) {
                if (auto s = weak.lock()) s->selectedButtonAction(static_cast<UIButton*>(sender));
            },
            UIControlEventTouchUpInside);
        addSubview(button);
    }

    // The picture is inset by 2 at the sides and 3 at top and bottom: a tab of 80 by 44 gets a
    // picture of 76 by 38 at (2, 3).
    selectedImageView_ = std::make_shared<UIImageView>(CGRectMake(2, 3, w - 4, H - 6));
    selectedImageView_->setImage(selectedImage_ ? selectedImage_->stretchableImageWithLeftCapWidth(30, 15) : nullptr);
    selectedImageView_->setHidden(false);
    // Inserted directly above the background, the picture stays below the tab buttons and hides
    // none of their titles.
    insertSubviewAboveSubview(selectedImageView_, background);

    // The chosen tab is white and takes no touches, so tapping it again does not notify the
    // delegate a second time.
    if (auto buttons = tabButtons(); !buttons.empty()) {
        auto& first = buttons.front();
        first->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        first->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
        first->setUserInteractionEnabled(false);
    }
    selectedIndex_ = 0;

    // Added last, the cover lies over every tab. It is transparent, so showing it blocks taps
    // without changing the look of the bar.
    auto cover = std::make_shared<UIView>(bounds());
    cover->setBackgroundColor(UIColor::clearColor());
    cover->setTag(kCoverTag);
    cover->setHidden(true);
    addSubview(cover);
    shown_ = true;
}

// Subviews come in the order they were added, which for the tabs is left to right. The type check
// leaves out the pictures and the cover.
std::vector<std::shared_ptr<UIButton>> CustomSegment::tabButtons() const {
    std::vector<std::shared_ptr<UIButton>> out;
    for (const auto& v : subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() >= 1) out.push_back(b);
    return out;
}

// The button has to be one of the tabs, since its tag alone gives both the index and the slide
// position.
void CustomSegment::selectedButtonAction(UIButton* button) {
    if (!button || !selectedImageView_) return;
    const int t = button->tag();
    // Keeps the bar alive until the method returns, even if the delegate drops its last other
    // reference.
    auto keep = shared_from_this();
    selectedImageView_->setHidden(false);
    // Resetting all the other tabs means the previously chosen one need not be looked up.
    for (auto& other : tabButtons()) {
        if (other.get() == button) continue;
        other->setTitleColor(UIColor::darkGrayColor(), UIControlStateNormal);
        other->setTitleColor(UIColor::darkGrayColor(), UIControlStateHighlighted);
        other->setUserInteractionEnabled(true);
    }
    const CGFloat w = tabWidth(), H = bounds().size.height;
    UIView::beginAnimations("");
    UIView::setAnimationDuration(kSlideDuration);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    // With tabs 80 wide, tag 3 moves the picture to x = 80 * 2 + 2 = 162.
    selectedImageView_->setFrame(CGRectMake(w * static_cast<CGFloat>(t - 1) + 2, 3, w - 4, H - 6));
    UIView::commitAnimations();
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    button->setUserInteractionEnabled(false);
    // Stored before the delegate is told, so a delegate that reads selectedIndex gets the new
    // value.
    selectedIndex_ = t - 1;
    if (auto d = delegate()) d->didSelectedSegmentAtIndex(t - 1);
}

void CustomSegment::setSelectedIndex(int index) {
    // Only a real tab: the bar itself (tag 0) and the cover (tag 100) answer viewWithTag too, and a delegate
    // told -1 or 99 would index its lists with it.
    if (!shown_ || index < 0 || static_cast<size_t>(index) >= items_.size()) {
        tarvel::log::warning("CustomSegment::setSelectedIndex: no tab " + std::to_string(index));
        return;
    }
    // Choosing the current tab again still notifies the delegate. The cover does not stop this
    // path, as it only catches touches.
    for (auto& b : tabButtons())
        if (b->tag() == index + 1) {
            selectedIndex_ = index;
            selectedButtonAction(b.get());
            return;
        }
}

void CustomSegment::enableUserInteraction() {
    // viewWithTag can return the bar itself if it was given the cover's tag; the comparison keeps
    // the bar from being hidden. Before show there is no cover to change.
    if (auto cover = viewWithTag(kCoverTag); cover && cover.get() != this) cover->setHidden(true);
}

void CustomSegment::forbidUserInteraction() {
    if (auto cover = viewWithTag(kCoverTag); cover && cover.get() != this) cover->setHidden(false);
}

// A null value clears the delegate and counts as connected. An object of the wrong type is refused
// and the old delegate stays.
bool CustomSegment::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name != "delegate") return false;
    auto d = std::dynamic_pointer_cast<CustomSegmentDelegate>(value);
    if (!d && value) return false;
    setDelegate(d);
    return true;
}

bool CustomSegment::setNibProperty(const std::string& key, const nlohmann::ordered_json& value) {
    if (key == "items" && value.is_array()) {
        std::vector<std::string> items;
        // Entries that are not strings are skipped and later titles move up: "A", 5, "B" gives tab
        // 0 "A" and tab 1 "B".
        for (const auto& v : value)
            if (v.is_string()) items.push_back(v.get<std::string>());
        setCustomSegmentItems(std::move(items));
        return true;
    }
    if (key == "backgroundImage") {
        setBackgroundImage(pictureFrom(value));
        return true;
    }
    if (key == "selectedImage") {
        setSelectedImage(pictureFrom(value));
        return true;
    }
    return false;
}
