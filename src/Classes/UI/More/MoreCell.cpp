/*
 * Fills a table row loaded from an interface file with an icon and a title. Outlets are connected
 * by name through setOutlet before the content is set; one that is absent is skipped.
 */
#include "Classes/UI/More/MoreCell.h"

#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

void MoreCell::reloadContentWithIconName(const std::optional<std::string>& icon, const std::string& title) {
    setBackgroundColor(UIColor::colorWithRed(230 / 255.0, 230 / 255.0, 232 / 255.0, 1));
    if (icon && !icon->empty()) {
        if (iconImageView_) iconImageView_->setImage(UIImage::imageNamed(*icon));
    } else {
        // Neither the hiding nor the shift is undone by a later call with an icon, so a cell is
        // meant to be filled once, as MoreViewController does.
        if (iconImageView_) iconImageView_->setHidden(true);
        if (titleLb_) {
            CGRect frame = titleLb_->frame();
            frame.origin.x = 20;
            titleLb_->setFrame(frame);
        }
    }
    if (titleLb_) titleLb_->setText(title);
}

bool MoreCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "iconImageView") {
        iconImageView_ = std::dynamic_pointer_cast<UIImageView>(value);
        return iconImageView_ != nullptr;
    }
    if (name == "titleLb") {
        titleLb_ = std::dynamic_pointer_cast<UILabel>(value);
        return titleLb_ != nullptr;
    }
    return false;
}
