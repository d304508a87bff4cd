/*
 * Defines the app-wide state shared across screens and puts it back to its starting values for
 * tests. The shared pointers start out null and must be filled before use.
 */
#include "Classes/SystemManagers/Globals.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBLibrary/Managers/ZBFileManager.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UINavigationController.h"

std::shared_ptr<TRNetworkManager> gNetworkManager;
std::shared_ptr<User> gLoginUser;
bool isLogined = false;

std::shared_ptr<ZBFileManager> gFilemanager;
std::shared_ptr<UIImage> Bbs_Navbar_Image;

float gPostFontSize = kDefaultPostFontSize;
int gTableItemNum = kDefaultTableItemNum;
bool gShowPic = kDefaultShowPic;
int gUploadPicQuality = kDefaultUploadPicQuality;

// Weak, so these globals do not keep the controllers alive; lock and check for null before each
// use.
std::weak_ptr<UINavigationController> gCurrentNaviController;
std::weak_ptr<BoardViewController> gBoardViewController;
bool gLzMode = false;
int lastSelectedViewIndex = 0;

void Globals::resetForTests() {
    // Unlike at program start, a manager exists after a reset. A newly added global needs its own
    // line here, or its value leaks between tests.
    gNetworkManager = std::make_shared<TRNetworkManager>();
    gLoginUser.reset();
    isLogined = false;
    gFilemanager.reset();
    gAlert.reset();
    Bbs_Navbar_Image.reset();
    gPostFontSize = kDefaultPostFontSize;
    gTableItemNum = kDefaultTableItemNum;
    gShowPic = kDefaultShowPic;
    gUploadPicQuality = kDefaultUploadPicQuality;
    gCurrentNaviController.reset();
    gBoardViewController.reset();
    gLzMode = false;
    lastSelectedViewIndex = 0;
}
