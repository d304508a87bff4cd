#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIProgressHUD.h"

#include <atomic>
#include <memory>
#include <string>

class Forum;
class UIButton;
class UIImageView;
class UILabel;

// The owner of board rows hears when the member removed a board from the favourites.
class BoardCellDelegate {
public:
    virtual ~BoardCellDelegate() = default;
    // idx: the row bean's index in the owner's list when the removal was asked for.
    virtual void didUnfavForumAtIndex(unsigned idx) = 0;
    // The bean the removal was for, so the owner can find its row again (the list may have changed meanwhile).
    // The default falls back to the index.
    virtual void didUnfavForum(const std::shared_ptr<Forum>& forum, unsigned idx) {
        (void)forum;
        didUnfavForumAtIndex(idx);
    }
};

// The row of every board list: the board's name with today's new posts, its thread and post counts, and a star
// with which a logged-in member adds the board to, or removes it from, the favourites on the server. While
// that request runs a progress box covers the window.
class BoardCell : public ZBTableCell, public NibConnectable, public NetworkProtocol, public UIProgressHUDDelegate {
public:
    BoardCell() = default;
    ~BoardCell() override;
    std::string className() const override { return "BoardCell"; }
    static void registerNibClass();

    static constexpr const char* kAdding = "正在收藏...";
    static constexpr const char* kRemoving = "正在取消收藏...";
    static constexpr const char* kAddFailed = "收藏失败，请稍后重试";
    static constexpr const char* kRemoveFailed = "取消收藏失败，请稍后重试";
    // How long after an accepted removal the owner is told.
    static constexpr double kUnfavDelay = 0.1;
    // Where the new-post count and the post count start, right of the labels before them.
    static constexpr CGFloat kNewPostGap = 17;
    static constexpr CGFloat kPostNumGap = 21;

    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override;
    void favAction(UIControl* sender);
    // What the star does for a board in the favourites, whatever the row shows: the favourite lists' swipe.
    void removeFavourite();
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void delayDelegateMethodPerform();
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    // The HUD's waiting task (its worker thread): returns once the request has ended.
    void hudWaiting();
    void hudWasHidden(UIProgressHUD* hud) override;

    std::shared_ptr<Forum> forum() const;
    const std::shared_ptr<UILabel>& titleLb() const { return titleLb_; }
    const std::shared_ptr<UILabel>& nPostLb() const { return nPostLb_; }
    const std::shared_ptr<UILabel>& threadNumLb() const { return threadNumLb_; }
    const std::shared_ptr<UILabel>& postNumLb() const { return postNumLb_; }
    const std::shared_ptr<UIImageView>& iconfavImageView() const { return iconfavImageView_; }
    const std::shared_ptr<UIButton>& favBtn() const { return favBtn_; }
    const std::shared_ptr<UIProgressHUD>& hud() const { return hud_; }
    bool loading() const { return loading_; }
    std::shared_ptr<BoardCellDelegate> delg() const { return delg_.lock(); }
    void setDelg(const std::shared_ptr<BoardCellDelegate>& d) { delg_ = d; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    void sendFavourite(bool removing);

    std::shared_ptr<UILabel> titleLb_, nPostLb_, threadNumLb_, postNumLb_;
    std::shared_ptr<UIImageView> iconfavImageView_;
    std::shared_ptr<UIButton> favBtn_;
    std::shared_ptr<UIProgressHUD> hud_;
    std::atomic<bool> loading_{false};
    std::weak_ptr<BoardCellDelegate> delg_;
};

using BoardCellPtr = std::shared_ptr<BoardCell>;
