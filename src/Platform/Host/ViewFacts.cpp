#include "Platform/Graphics/UIImage.h"
#include "Platform/Host/Host.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"

namespace tarvel::host {

ViewFacts factsOf(const UIView& view) {
    ViewFacts facts;
    // Classes of the layers above describe themselves first: they may derive from the ones below.
    for (const auto& describer : viewDescribers())
        if (describer && describer(view, facts)) return facts;
    if (auto label = dynamic_cast<const UILabel*>(&view)) {
        facts.text = label->text();
        facts.hasText = true;
    } else if (auto imageView = dynamic_cast<const UIImageView*>(&view)) {
        if (auto image = imageView->image()) facts.image = image->name().empty() ? "(unnamed)" : image->name();
    }
    return facts;
}

} // namespace tarvel::host
