#pragma once

#include <functional>
#include <memory>

class LoadedTitleView;
class UIBarButtonItem;
class UIControl;
class UINavigationItem;
class UIViewController;

// The navigation bar of the Home and Board tab roots: a refresh button on the left that turns into a spinner
// while a refresh runs, and the logged-in member's name as the title.
namespace tab_root {

// The spinner's holder view carries this tag so the screen can find and drop it when the refresh ends.
inline constexpr int kBusyViewTag = 1009;

// The refresh button: 24 x 24 at x 20, "btn_nav_refresh.png", `action` on touch up inside.
std::shared_ptr<UIBarButtonItem> makeRefreshItem(std::function<void(UIControl*)> action);

// Puts a white spinner, centred in a clear 35 x 30 view tagged kBusyViewTag, in place of the left item.
void showRefreshSpinner(UINavigationItem& item);

// With a member logged in: `titleView` (made on first use, 200 x 44, `owner` its delegate) shows the member's
// name as `item`'s title view. Without one: the title view goes and `titleView` is dropped.
void updateMemberTitleView(std::shared_ptr<LoadedTitleView>& titleView, UINavigationItem& item,
                           const std::shared_ptr<UIViewController>& owner);

} // namespace tab_root
