/*
 * Builds a row from its interface file and binds the file's named views to typed members;
 * loadFromNib registers the class first, so the loader can find it by name.
 */
#include "Classes/UI/More/UploadPicCell.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

void UploadPicCell::registerNibClass() {
    if (!NibLoader::isClassRegistered("UploadPicCell")) NibLoader::registerViewClass<UploadPicCell>("UploadPicCell");
}

std::shared_ptr<UploadPicCell> UploadPicCell::loadFromNib(const std::shared_ptr<UIResponder>& owner) {
    registerNibClass();
    auto cell = NibLoader::loadNibNamed("UploadPicCell", owner).last<UploadPicCell>();
    if (!cell) tarvel::log::warning("UploadPicCell: the interface file gave no cell");
    return cell;
}

bool UploadPicCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    // The cast result is stored before it is tested, so a view of the wrong type leaves the outlet
    // null and returns false.
    if (name == "titleLabel") return (titleLabel_ = std::dynamic_pointer_cast<UILabel>(value)) != nullptr;
    if (name == "subTitle") return (subTitle_ = std::dynamic_pointer_cast<UILabel>(value)) != nullptr;
    if (name == "tick") return (tick_ = std::dynamic_pointer_cast<UIImageView>(value)) != nullptr;
    return false;
}
