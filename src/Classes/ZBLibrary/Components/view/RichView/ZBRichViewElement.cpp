/*
 * Stores a piece's frame and content, and shares its picture view on request.
 */
#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewElement.h"

#include "Platform/UI/UIImageView.h"

ZBRichViewElement::ZBRichViewElement(const CGRect& frame, Content content)
    : frame_(frame), content_(std::move(content)) {}

std::shared_ptr<UIImageView> ZBRichViewElement::imageView() const {
    // For text, get_if gives null where std::get would throw.
    if (const auto* view = std::get_if<std::shared_ptr<UIImageView>>(&content_)) return *view;
    return nullptr;
}
