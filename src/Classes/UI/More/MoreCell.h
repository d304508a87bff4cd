#pragma once

#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>

class UIImageView;
class UILabel;

// A row of the More tab and of the user centre, laid out by the interface file "MoreCell": an icon and a title
// on a light grey row.
class MoreCell : public UITableViewCell, public NibConnectable {
public:
    MoreCell() = default;
    std::string className() const override { return "MoreCell"; }

    // With an icon name the icon shows that picture; without one the icon hides and the title moves to x 20.
    void reloadContentWithIconName(const std::optional<std::string>& icon, const std::string& title);

    const std::shared_ptr<UIImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<UILabel>& titleLb() const { return titleLb_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<UILabel> titleLb_;
};
