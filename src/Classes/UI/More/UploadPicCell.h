#pragma once

#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UITableViewCell.h"

#include <memory>
#include <string>

class UIImageView;
class UILabel;

// A row of the upload-quality screen: a title, a grey note after it and a tick on the chosen row; laid out by
// the interface file "UploadPicCell".
class UploadPicCell : public UITableViewCell, public NibConnectable {
public:
    UploadPicCell() = default;
    std::string className() const override { return "UploadPicCell"; }
    static void registerNibClass();
    static std::shared_ptr<UploadPicCell> loadFromNib(const std::shared_ptr<UIResponder>& owner);

    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UILabel>& subTitle() const { return subTitle_; }
    const std::shared_ptr<UIImageView>& tick() const { return tick_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> subTitle_;
    std::shared_ptr<UIImageView> tick_;
};
