#pragma once

#include <memory>

class TRNetworkManager;
class User;
class ZBFileManager;
class ZBAlertView;
class UIImage;
class UINavigationController;
class BoardViewController;

// The process-wide state of the client, created at start-up and kept for the whole run.

// The forum API client every screen sends its calls through.
extern std::shared_ptr<TRNetworkManager> gNetworkManager;
// The logged-in member (nil when logged out); set by the login reply, cleared at logout.
extern std::shared_ptr<User> gLoginUser;
// The login flag, set together with gLoginUser.
extern bool isLogined;

// The cache folders (the settings screen measures and clears the picture cache through it).
extern std::shared_ptr<ZBFileManager> gFilemanager;
// The application's one HUD alert is `gAlert`, declared with ZBAlertView
// (Classes/ZBLibrary/Components/view/ZBAlertView.h).

// The navigation-bar background ("navBarBg.png").
extern std::shared_ptr<UIImage> Bbs_Navbar_Image;

// Reading settings, loaded from the user defaults at start-up and changed by the settings screens.
// Size of post text in points (15, 17 or 19); "PFS".
extern float gPostFontSize;
// Posts per page of a thread (10 or 20); "TIN".
extern int gTableItemNum;
// Pictures in posts, list thumbnails and slides; "PSP".
extern bool gShowPic;
// Quality of uploaded pictures: 0 high, 1 normal, 2 low; "UPLOAD_PIC_SETTING_KEY".
extern int gUploadPicQuality;

// Where screens opened from outside a tab (the activity alert, links and pictures tapped in posts) are pushed.
// Not owned: the tab bar owns its navigation controllers.
extern std::weak_ptr<UINavigationController> gCurrentNaviController;
// The Board tab's screen once loaded, so logout can reset that tab. Not owned.
extern std::weak_ptr<BoardViewController> gBoardViewController;
// The thread screen shows only the starter's posts.
extern bool gLzMode;
// The login-guarded tab the user asked for: 2 messages, 3 search, 0 none.
extern int lastSelectedViewIndex;

// The reading settings' defaults, also used when a stored value is unusable.
inline constexpr float kDefaultPostFontSize = 15.0f;
inline constexpr int kDefaultTableItemNum = 10;
inline constexpr bool kDefaultShowPic = true;
inline constexpr int kDefaultUploadPicQuality = 1;

struct Globals {
    // Back to a fresh start between test cases: a new gNetworkManager (the old one cancels all it had queued),
    // nobody logged in, every other global at its initial value (the managers and pictures made at start-up are
    // dropped).
    static void resetForTests();
};
