#pragma once

#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"

#include <memory>

// The style of a run of rich text: colour, font and underline. A fresh attribute has no colour, no font and no
// underline; the rich view fills in a default font when a run is put without one.
class ZBTextAttribute {
public:
    static std::shared_ptr<ZBTextAttribute> init() { return std::make_shared<ZBTextAttribute>(); }

    const UIColorPtr& color() const { return color_; }
    void setColor(UIColorPtr color) { color_ = std::move(color); }
    const UIFontPtr& font() const { return font_; }
    void setFont(UIFontPtr font) { font_ = std::move(font); }
    bool underline() const { return underline_; }
    void setUnderline(bool underline) { underline_ = underline; }

private:
    UIColorPtr color_;
    UIFontPtr font_;
    bool underline_ = false;
};

using ZBTextAttributePtr = std::shared_ptr<ZBTextAttribute>;
