#include "Classes/UI/More/MoreCell.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

void MoreCell::registerNibClass() {
    if (!NibLoader::isClassRegistered("MoreCell")) NibLoader::registerViewClass<MoreCell>("MoreCell");
}

std::shared_ptr<MoreCell> MoreCell::loadFromNib(const std::shared_ptr<UIResponder>& owner) {
    registerNibClass();
    auto loaded = NibLoader::loadNibNamed(kNibName, owner);
    auto cell = loaded.last<MoreCell>();
    if (!cell) tarvel::log::warning("MoreCell: the interface file gave no cell");
    return cell;
}

bool MoreCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "iconImageView") return (iconImageView_ = std::dynamic_pointer_cast<UIImageView>(value)) != nullptr;
    if (name == "titleLb") return (titleLb_ = std::dynamic_pointer_cast<UILabel>(value)) != nullptr;
    return false;
}

void MoreCell::reloadContentWithIconName(const std::optional<std::string>& iconName, const std::string& title) {
    setBackgroundColor(UIColor::colorWithRed(230 / 255.0, 230 / 255.0, 232 / 255.0, 1));
    if (iconName) {
        if (iconImageView_) iconImageView_->setImage(UIImage::imageNamed(*iconName));
    } else {
        if (iconImageView_) iconImageView_->setHidden(true);
        if (titleLb_) {
            CGRect f = titleLb_->frame();
            f.origin.x = kTitleXWithoutIcon;
            titleLb_->setFrame(f);
        }
    }
    if (titleLb_) titleLb_->setText(title);
}
