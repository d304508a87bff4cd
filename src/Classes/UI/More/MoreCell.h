#pragma once

#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>

class UIImageView;
class UILabel;

// The row of the More tab and of the user centre: an icon and a title on a light grey background, laid out by
// the interface file "MoreCell".
class MoreCell : public UITableViewCell, public NibConnectable {
public:
    static constexpr const char* kNibName = "MoreCell";
    static constexpr CGFloat kTitleXWithoutIcon = 20;

    MoreCell() = default;
    std::string className() const override { return "MoreCell"; }
    // Makes the class known to interface files (idempotent).
    static void registerNibClass();
    // The last MoreCell of a fresh load of the file, with `owner` as its owner; nil when the file gives none.
    static std::shared_ptr<MoreCell> loadFromNib(const std::shared_ptr<UIResponder>& owner);

    // Fills the row: without an icon name the icon hides and the title moves to x 20.
    void reloadContentWithIconName(const std::optional<std::string>& iconName, const std::string& title);

    const std::shared_ptr<UIImageView>& iconImageView() const { return iconImageView_; }
    void setIconImageView(const std::shared_ptr<UIImageView>& v) { iconImageView_ = v; }
    const std::shared_ptr<UILabel>& titleLb() const { return titleLb_; }
    void setTitleLb(const std::shared_ptr<UILabel>& l) { titleLb_ = l; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<UILabel> titleLb_;
};
