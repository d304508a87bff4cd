#pragma once

#include "Classes/Utils/Post/PostCell.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableDelegate.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UIViewController.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class Post;
class PostTableController;
class Thread;
class UIButton;
class UIControl;
class UIImageView;
class UILabel;
class UISlider;
class UIView;
struct NSNotification;

// The screen of one thread, page by page: a header with the board and the subject, one page of posts, a bar
// with previous / next / page jump / favourite / share, a second next-page button, the page-jump panel, a
// loading mask and the label of a deleted thread. Every opener does the same:
//
//     auto detail = std::make_shared<ThreadDetailContoller>();
//     detail->setThread(thread);
//     navigationController->pushViewController(detail, true);
//
// The layout is the interface file "ThreadDetailContoller" (the class name is spelled so).
class ThreadDetailContoller : public UIViewController,
                              public ZBTableDelegate,
                              public PostCellDelegate,
                              public NetworkProtocol,
                              public UITextFieldDelegate,
                              public UIAlertViewDelegate {
public:
    static constexpr const char* kTitle = "帖子正文";
    static constexpr const char* kLoadingText = "正在加载...";
    static constexpr const char* kReplyTitle = "回复";

    ThreadDetailContoller();
    ~ThreadDetailContoller() override;
    std::string className() const override { return "ThreadDetailContoller"; }

    const std::shared_ptr<Thread>& thread() const { return thread_; }
    void setThread(const std::shared_ptr<Thread>& thread) { thread_ = thread; }

    // --- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

    // The header (board name and subject with the page's floor range) and the page buttons' states.
    void reloadHeader();
    // Mask text "正在加载..." and a reload of the page shown.
    void reloadContent();

    // --- ZBTableDelegate
    void tableRefreshWillStart() override;
    void tableMoreWillStart() override {}
    void tableLoadDone(bool success, const NetworkData& data) override;

    // The bottom bar: previous, next and moreBtn, chooseBtn (the jump panel), favourBtn, refreshBtn (share).
    void clickedAction(UIControl* sender);
    // The navigation bar's "回复".
    void replyAction();
    // The clear button over the board name.
    void touchedFnameAction();
    // Presents the login screen modally in its own navigation controller.
    void toLoginView();
    // "login_success": resumes the action that needed the login this screen presented.
    void loginSuccessed();
    // "NOTIFICATION_ADDED_POST": a post of this thread was published; the last page loads.
    void addedPost(const NSNotification& note);
    // The share text: subject, board name and address joined by "-".
    std::string composeSharetext() const;
    // Whether the logged-in member may post (groups 4 to 8 only when registered on mobile).
    static bool hasPostingRight();

    // --- the author pop-up
    void drawCustomView();
    CGFloat caculateCellDistance() const;
    void bgBtnAction();
    void messageBtnAction();
    void infoBtnAction();
    void friendBtnAction();
    void clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    // --- PostCellDelegate
    void replyClicked(const std::shared_ptr<Post>& post) override;
    void quoteClicked(const std::shared_ptr<Post>& post) override;
    void onlyLZClicked(const std::shared_ptr<Post>& post) override;
    void avatarbtnClicked(const std::shared_ptr<Post>& post, int row) override;

    // --- NetworkProtocol: the screen's own requests (favourite, status, friends) come back here.
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    // --- the jump panel
    void sliderValueChanged(UIControl* sender);
    bool shouldChangeCharactersInRange(UITextField* textField, NSRange range,
                                       const std::string& replacementString) override;
    void jump(UIControl* sender);
    void hideInput(UIControl* sender);

    // --- fields (outlets come from the interface file)
    const std::shared_ptr<PostTableController>& table() const { return table_; }
    const std::shared_ptr<UIButton>& prevBtn() const { return prevBtn_; }
    const std::shared_ptr<UIButton>& nextBtn() const { return nextBtn_; }
    const std::shared_ptr<UIButton>& chooseBtn() const { return chooseBtn_; }
    const std::shared_ptr<UIButton>& favourBtn() const { return favourBtn_; }
    const std::shared_ptr<UIButton>& refreshBtn() const { return refreshBtn_; }
    const std::shared_ptr<UIControl>& mask() const { return mask_; }
    const std::shared_ptr<UIImageView>& loadingBg() const { return loadingBg_; }
    const std::shared_ptr<UILabel>& tips() const { return tips_; }
    unsigned fromAction() const { return fromAction_; }
    void setFromAction(unsigned action) { fromAction_ = action; }
    const std::shared_ptr<UIView>& inputContainer() const { return inputContainer_; }
    const std::shared_ptr<UISlider>& pageSlider() const { return pageSlider_; }
    const std::shared_ptr<UIButton>& jumpBtn() const { return jumpBtn_; }
    const std::shared_ptr<UITextField>& pageField() const { return pageField_; }
    const std::shared_ptr<UILabel>& pageLabel() const { return pageLabel_; }
    unsigned maxpage() const { return maxpage_; }
    const std::shared_ptr<UIControl>& inputMask() const { return inputMask_; }
    const std::shared_ptr<Post>& tmpPost() const { return tmpPost_; }
    void setTmpPost(const std::shared_ptr<Post>& post) { tmpPost_ = post; }
    const std::shared_ptr<UILabel>& deletedTips() const { return deletedTips_; }
    const std::shared_ptr<UIButton>& moreBtn() const { return moreBtn_; }
    const std::shared_ptr<UIView>& pullDownView() const { return pullDownView_; }
    void setPullDownView(const std::shared_ptr<UIView>& view) { pullDownView_ = view; }
    const std::shared_ptr<UIView>& tipView() const { return tipView_; }
    bool isLastRow() const { return isLastRow_; }
    void setIsLastRow(bool last) { isLastRow_ = last; }
    int indexPathRow() const { return indexPathRow_; }
    void setIndexPathRow(int row) { indexPathRow_ = row; }

    // Starter-only mode of this screen (gLzMode follows the screen shown).
    bool lzMode() const { return lzMode_; }
    // The thread is gone: its first page came back empty.
    bool isDeleted() const { return deleted_; }

    // The number of pages for a reply count (posts, the first one included) at `perPage` posts a page.
    static unsigned pageCount(unsigned replies, unsigned perPage);

private:
    // Opens the composer for a reply (no post) or a quote of `quoted`.
    void openComposer(const std::shared_ptr<Post>& quoted);
    void removePullDownView();
    void showFavouriteState();
    // The reply count of the thread as a page count reads it (a missing or negative count is 0).
    unsigned replyCount() const;
    // Asks the list for `page` (0-based) of `uid`'s posts (all posts without one). The page, the filter and the
    // starter-only flag change only when the list takes the load; answers whether it did.
    bool loadPage(unsigned page, const std::optional<std::string>& uid, bool lzMode, bool withInset);
    void setLzMode(bool on);
    void showDeletedState();
    void openJumpPanel(bool open);
    void updateSliderLimits();
    bool jumpPanelIsOpen() const;
    // While a favourite request or a favourite-state request runs, the bar's buttons take no taps: a second tap
    // on the star would send a second request on a state not yet known.
    void favouriteRequestSent(const std::shared_ptr<NetworkHeader>& request);
    void favouriteRequestEnded();
    // The bottom bar's buttons: previous, next, jump, favourite, share.
    std::array<UIButton*, 5> barButtons() const;

    std::shared_ptr<PostTableController> table_;
    std::shared_ptr<Thread> thread_;
    std::shared_ptr<UIButton> prevBtn_, nextBtn_, chooseBtn_, favourBtn_, refreshBtn_;
    std::shared_ptr<UIControl> mask_;
    std::shared_ptr<UIImageView> loadingBg_;
    std::shared_ptr<UILabel> tips_;
    unsigned fromAction_ = 0;
    std::shared_ptr<UIView> inputContainer_;
    std::shared_ptr<UISlider> pageSlider_;
    std::shared_ptr<UIButton> jumpBtn_;
    std::shared_ptr<UITextField> pageField_;
    std::shared_ptr<UILabel> pageLabel_;
    unsigned maxpage_ = 0;
    std::shared_ptr<UIControl> inputMask_;
    std::shared_ptr<Post> tmpPost_;
    std::shared_ptr<UILabel> deletedTips_;
    std::shared_ptr<UIButton> moreBtn_;
    std::shared_ptr<UIView> pullDownView_;
    std::shared_ptr<UIView> tipView_;
    bool isLastRow_ = false;
    int indexPathRow_ = 0;

    bool lzMode_ = false;
    bool deleted_ = false;
    // The login screen this screen presented: only its "login_success" resumes an action.
    std::weak_ptr<UIViewController> presentedLogin_;
    // What the rows show now: a failed load puts these back.
    unsigned shownPage_ = 0;
    std::optional<std::string> shownUid_;
    bool shownLz_ = false;
    int favouriteRequests_ = 0;
};
