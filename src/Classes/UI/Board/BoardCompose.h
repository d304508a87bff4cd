#pragma once

#include <functional>
#include <memory>

class Forum;
class UIButton;
class UIControl;
class UINavigationController;
class UIViewController;

// What the Home tab, the Board tab and the board pages do with their compose buttons, in one place.
namespace board_compose {

// Whether the logged-in member may post: members of groups 4 to 8 only when they registered on the mobile
// client. False when nobody is logged in.
bool hasPostingRight();

// The login screen (show type 1) in a navigation controller of its own, presented modally from `presenter`.
void presentLogin(const std::shared_ptr<UIViewController>& presenter);

// "提示" / "您没有发贴权限！" / "确定".
void showNoPostingRight();

// Opens the composer for a new thread ("WriterNewThread", mode 0) on `nav`, with `forum` chosen (nil: the
// member picks the board in the composer).
void openNewThreadComposer(const std::shared_ptr<UINavigationController>& nav, const std::shared_ptr<Forum>& forum);

// Tests watch the composer being opened (nil: nobody watches).
using ComposerObserver = std::function<void(UINavigationController* nav, const std::shared_ptr<Forum>& forum)>;
void setComposerObserverForTests(ComposerObserver observer);

// Posted when a thread or reply was published anywhere: every board page reloads its list.
inline constexpr const char* kAddedPostNotification = "NOTIFICATION_ADDED_POST";

// The navigation bar's compose button: 24 x 24, "btn_write.png", `action` on touch up inside.
std::shared_ptr<UIButton> makeComposeButton(std::function<void(UIControl*)> action);

// The board pages' compose button: the login screen without a member, the no-posting-right alert for a member
// who may not post, else the composer for a new thread in `forum` on the page's navigation controller.
void composeInBoard(const std::shared_ptr<UIViewController>& page, const std::shared_ptr<Forum>& forum);

// What both board pages do first when their view loads: the light grey background, the board's name (nil: the
// title is left as it is) and the compose button, `action` on touch, as the right item. Returns the button.
std::shared_ptr<UIButton> setUpBoardPage(UIViewController& page, const std::shared_ptr<Forum>& forum,
                                         std::function<void(UIControl*)> action);

// Calls `onAdded` on every kAddedPostNotification; returns the observer's token.
int observeAddedPosts(std::function<void()> onAdded);

// A board page's list reloads whenever a thread or reply was published anywhere. The page is held weakly and its
// list looked up at each post, so a page whose view was unloaded reloads nothing.
template <class Page>
int reloadListOnAddedPost(const std::weak_ptr<Page>& page) {
    return observeAddedPosts([page] {
        if (auto self = page.lock(); self && self->sndBoardTableCtrl()) self->sndBoardTableCtrl()->refreshManually();
    });
}

} // namespace board_compose
