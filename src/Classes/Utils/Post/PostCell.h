#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewDelegate.h"
#include "Platform/UI/NibLoader.h"

#include <memory>
#include <string>

class Post;
class UIButton;
class UIControl;
class UIImageView;
class UILabel;
class ZBFadeImageView;

// What the post rows tell the thread screen: the reply and quote buttons, the starter-only switch and the
// avatar (with the row's index).
class PostCellDelegate {
public:
    virtual ~PostCellDelegate() = default;
    virtual void replyClicked(const std::shared_ptr<Post>& post) = 0;
    virtual void quoteClicked(const std::shared_ptr<Post>& post) = 0;
    virtual void onlyLZClicked(const std::shared_ptr<Post>& post) = 0;
    virtual void avatarbtnClicked(const std::shared_ptr<Post>& post, int row) = 0;
};

// One post of a thread page, from the interface file "PostCell": avatar, author, relative time, floor label, the
// quoted text and the body (both laid out by the bean while the list measured its rows, picked up from the
// list's view cache), and the buttons for starter-only mode, reply and quote. Its tag is its row index, set by the
// list.
class PostCell : public ZBTableCell, public ZBRichViewDelegate, public NibConnectable {
public:
    PostCell();
    ~PostCell() override;
    std::string className() const override { return "PostCell"; }
    static void registerNibClass();

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override;
    // onlyLZ, replyBtn and quoteBtn.
    void clicked(UIControl* sender);
    void clickedAvatarBtn(UIControl* sender);
    // Taps inside the body are the body view's own business.
    void elementClickedWithType(unsigned type, const std::string& data) override {
        (void)type;
        (void)data;
    }

    // The floor label of a post at `position` (1-based), in starter-only mode or not.
    static std::string floorText(const std::string& position, bool lzMode);
    static constexpr const char* kShowAllTitle = "查看所有";

    const std::shared_ptr<ZBFadeImageView>& avatar() const { return avatar_; }
    const std::shared_ptr<UILabel>& username() const { return username_; }
    const std::shared_ptr<UILabel>& time() const { return time_; }
    const std::shared_ptr<UILabel>& position() const { return position_; }
    std::shared_ptr<PostCellDelegate> delg() const { return delg_.lock(); }
    void setDelg(const std::shared_ptr<PostCellDelegate>& d) { delg_ = d; }
    const std::shared_ptr<UIButton>& onlyLZ() const { return onlyLZ_; }
    const std::shared_ptr<UIButton>& replyBtn() const { return replyBtn_; }
    const std::shared_ptr<UIButton>& quoteBtn() const { return quoteBtn_; }
    std::shared_ptr<Post> post() const { return post_.lock(); }
    const std::shared_ptr<UIImageView>& bg() const { return bg_; }
    const std::shared_ptr<UILabel>& quoteLabel() const { return quoteLabel_; }
    const std::shared_ptr<UIImageView>& quoteLeftIcon() const { return quoteLeftIcon_; }
    const std::shared_ptr<UIImageView>& quoteRightIcon() const { return quoteRightIcon_; }
    const std::shared_ptr<UIImageView>& sepline() const { return sepline_; }
    const std::shared_ptr<UIButton>& avatarBtn() const { return avatarBtn_; }

private:
    std::shared_ptr<ZBFadeImageView> avatar_;
    std::shared_ptr<UILabel> username_, time_, position_;
    std::weak_ptr<PostCellDelegate> delg_;
    std::shared_ptr<UIButton> onlyLZ_, replyBtn_, quoteBtn_;
    std::weak_ptr<Post> post_;
    std::shared_ptr<UIImageView> bg_;
    std::shared_ptr<UILabel> quoteLabel_;
    std::shared_ptr<UIImageView> quoteLeftIcon_, quoteRightIcon_, sepline_;
    std::shared_ptr<UIButton> avatarBtn_;
};
