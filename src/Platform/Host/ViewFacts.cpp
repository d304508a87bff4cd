#include "Platform/Graphics/UIImage.h"
#include "Platform/Host/Host.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"

namespace tarvel::host {

namespace {
std::string pictureName(const UIImagePtr& image) {
    if (!image) return {};
    return image->name().empty() ? "(unnamed)" : image->name();
}
} // namespace

ViewFacts factsOf(const UIView& view) {
    ViewFacts facts;
    // Classes of the layers above describe themselves first: they may derive from the ones below.
    for (const auto& describer : viewDescribers())
        if (describer && describer(view, facts)) return facts;
    if (auto button = dynamic_cast<const UIButton*>(&view)) {
        facts.text = button->currentTitle();
        facts.hasText = !facts.text.empty();
        facts.image = pictureName(button->currentImage());
        if (facts.image.empty()) facts.image = pictureName(button->currentBackgroundImage());
    } else if (auto label = dynamic_cast<const UILabel*>(&view)) {
        facts.text = label->text();
        facts.hasText = true;
    } else if (auto imageView = dynamic_cast<const UIImageView*>(&view)) {
        facts.image = pictureName(imageView->image());
    }
    return facts;
}

bool isInternalPart(const UIView& parent, const UIView& child) {
    // A button's title label and image view are how it draws itself; its own line already says what they show.
    if (auto button = dynamic_cast<const UIButton*>(&parent))
        return &child == button->titleLabel().get() || &child == button->imageView().get();
    return false;
}

} // namespace tarvel::host
