#pragma once

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"

namespace tarvel::test {

// Black text in the system font at `size`: the plain style the rich view tests lay their runs out in.
inline ZBTextAttributePtr plainTextStyle(CGFloat size) {
    auto attr = ZBTextAttribute::init();
    attr->setFont(UIFont::systemFontOfSize(size));
    attr->setColor(UIColor::blackColor());
    return attr;
}

} // namespace tarvel::test
