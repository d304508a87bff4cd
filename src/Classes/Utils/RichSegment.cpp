/*
 * Runs a row of tab buttons in which one is chosen at a time and reports each choice to a weakly
 * held delegate. The buttons come either from show() or from an interface file through
 * awakeFromNib, and both paths end by adding a hidden cover. Taps and setSelectedIndex meet in
 * selectedButtonAction, which updates the buttons first, then the index, then calls the delegate.
 * Button tags, counted from 1, link a button to its index.
 */
#include "Classes/Utils/RichSegment.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"

#include <algorithm>

namespace {
// Registers the class during static initialisation, so an interface file can name it without prior
// setup by the caller.
const bool gRegistered = (RichSegment::registerNibClass(), true);
}

void RichSegment::registerNibClass() {
    if (!NibLoader::isClassRegistered("RichSegment")) NibLoader::registerViewClass<RichSegment>("RichSegment");
}

RichSegment::RichSegment() = default;

RichSegment::RichSegment(const CGRect& frame) : UIView(frame) {}

void RichSegment::connect(const std::shared_ptr<UIButton>& button) {
    // The button keeps the closure and this view keeps the button, so a strong capture would form
    // a cycle. A shared_ptr must already own the bar, so this can't run from a constructor.
    std::weak_ptr<RichSegment> weak = std::static_pointer_cast<RichSegment>(shared_from_this());
    button->addTarget(
        shared_from_this(),
        [weak](UIControl* sender, UIEvent*) {
            if (auto s = weak.lock()) s->selectedButtonAction(static_cast<UIButton*>(sender));
        },
        UIControlEventTouchUpInside);
}

void RichSegment::addCover() {
    auto cover = std::make_shared<UIView>(bounds());
    cover->setBackgroundColor(UIColor::clearColor());
    cover->setTag(kCoverTag);
    cover->setHidden(true);
    // Added after the tabs so that it lies above them and takes their touches once shown.
    addSubview(cover);
}

void RichSegment::awakeFromNib() {
    (void)gRegistered;
    nibButtons_.clear();
    nibButtons_.reserve(5);
    for (const auto& v : subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v)) {
            nibButtons_.push_back(b);
            // Tags are not assigned here as they are in show(); the interface file has to number
            // its buttons from 1.
            connect(b);
        }
    addCover();
}

void RichSegment::show() {
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    // The longer list sets the count: 3 titles and 5 normal pictures give 5 tabs, the last two
    // untitled, each 64 wide in a bar of 320. Extra selected pictures add no tab.
    const size_t n = std::max(items_.size(), normalImages_.size());
    auto background = std::make_shared<UIImageView>(CGRectMake(0, 0, W, H));
    background->setImage(backgroundImage_);
    addSubview(background);
    const CGFloat w = n ? W / static_cast<CGFloat>(n) : 0;
    for (size_t i = 0; i < n; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(w * static_cast<CGFloat>(i), 0, w, H));
        button->setTag(static_cast<int>(i) + 1);
        if (i < items_.size()) button->setTitle(items_[i], UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
        const std::string normal = i < normalImages_.size() ? normalImages_[i] : "icon_default_blue.png";
        const std::string selected = i < selectedImages_.size() ? selectedImages_[i] : "icon_default_red.png";
        button->setImage(UIImage::imageNamed(normal), UIControlStateNormal);
        button->setImage(UIImage::imageNamed(selected), UIControlStateSelected);
        button->setImage(UIImage::imageNamed(selected), UIControlStateHighlighted);
        button->setShowsTouchWhenHighlighted(showsTouch_);
        connect(button);
        addSubview(button);
        if (i == 0) {
            button->setSelected(true);
            // The first tab starts chosen without a delegate call, and ignores taps until another
            // is chosen unless repeat touch is on.
            button->setUserInteractionEnabled(repeatTouch_);
        }
    }
    selectedIndex_ = 0;
    addCover();
}

std::vector<std::shared_ptr<UIButton>> RichSegment::tabButtons() const {
    std::vector<std::shared_ptr<UIButton>> out;
    for (const auto& v : subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v)) out.push_back(b);
    return out;
}

void RichSegment::selectedButtonAction(UIButton* button) {
    if (!button) return;
    // The delegate may release the last outside reference to this bar during its callback; this
    // one keeps the bar alive until the method returns.
    auto keep = shared_from_this();
    for (auto& other : tabButtons()) {
        if (other.get() == button) continue;
        other->setSelected(false);
        other->setUserInteractionEnabled(true);
    }
    button->setSelected(true);
    button->setUserInteractionEnabled(repeatTouch_);
    // Tag 3 gives index 2; a tag of 0 or less gives 0 instead of wrapping to a huge unsigned
    // value.
    selectedIndex_ = button->tag() > 0 ? static_cast<unsigned>(button->tag() - 1) : 0;
    if (auto d = delegate()) d->richSegment(this, selectedIndex_);
}

void RichSegment::setSelectedIndex(unsigned index) {
    for (auto& b : tabButtons())
        if (b->tag() == static_cast<int>(index) + 1) {
            selectedIndex_ = index;
            // Takes the same path as a tap, so the delegate is told even when this tab was already
            // chosen.
            selectedButtonAction(b.get());
            return;
        }
    tarvel::log::warning("RichSegment::setSelectedIndex: no tab " + std::to_string(index));
}

void RichSegment::enableUserInteraction() {
    // The tag search can return the bar itself if its own tag is 100; the comparison keeps it from
    // hiding itself.
    if (auto cover = viewWithTag(kCoverTag); cover && cover.get() != this) cover->setHidden(true);
}

void RichSegment::forbidUserInteraction() {
    if (auto cover = viewWithTag(kCoverTag); cover && cover.get() != this) cover->setHidden(false);
}

bool RichSegment::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name != "delegate") return false;
    auto d = std::dynamic_pointer_cast<RichSegmentDelegate>(value);
    // An object of the wrong type is refused, while null is accepted and clears the delegate.
    if (!d && value) return false;
    setDelegate(d);
    return true;
}

bool RichSegment::setNibProperty(const std::string& key, const nlohmann::ordered_json& value) {
    if (key == "enableRepeatTouch" && value.is_boolean()) {
        repeatTouch_ = value.get<bool>();
        return true;
    }
    if (key == "showsTouchWhenHighlighted" && value.is_boolean()) {
        showsTouch_ = value.get<bool>();
        return true;
    }
    if (key == "backgroundImage" && value.is_string()) {
        backgroundImage_ = UIImage::imageNamed(value.get<std::string>());
        return true;
    }
    // Also reached when a known key has a value of the wrong JSON type; the field then keeps its
    // value.
    return false;
}
