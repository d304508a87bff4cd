#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Platform/UI/NibLoader.h"

#include <memory>
#include <string>

class UIImageView;
class UILabel;
class UIView;
class ZBFadeImageView;

// The message bubble row. The bubble's content (the laid-out message) was made by the Talk bean while its row
// height was measured and waits in the list's view cache; the row places it in a bubble 40 wider and 15 higher.
// The member's own messages keep the interface file's places on a white bubble; everybody else's stand on the
// right (bubble edge at 260, picture at 270) on a blue one.
class TalkCell : public ZBTableCell, public NibConnectable {
public:
    static constexpr CGFloat kPartnerBubbleRight = 260;
    static constexpr CGFloat kPartnerAvatarX = 270;

    std::string className() const override { return "TalkCell"; }

    // Fills the row from a Talk; any other bean is logged and leaves the row empty.
    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override;
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    const std::shared_ptr<ZBFadeImageView>& avatar() const { return avatar_; }
    const std::shared_ptr<UIImageView>& bg() const { return bg_; }
    const std::shared_ptr<UILabel>& time() const { return time_; }
    const std::shared_ptr<UIView>& back() const { return back_; }
    // The bubble's content placed by the last reloadContent (nil when the view cache had none).
    const std::shared_ptr<UIView>& content() const { return content_; }

private:
    std::shared_ptr<ZBFadeImageView> avatar_;
    std::shared_ptr<UIImageView> bg_;
    std::shared_ptr<UILabel> time_;
    std::shared_ptr<UIView> back_;
    std::shared_ptr<UIView> content_;
};
