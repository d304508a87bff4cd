/*
 * Chooses the login page that fits a record, connects it to the share manager and shows it.
 * Reports travel from the page to the manager and from there to the delegate, so both links are
 * made before the page is presented.
 */
#include "Classes/ZBShareKit/ShareAuthorization.h"

#include "Classes/ZBShareKit/Base/ZBAuthorizeView.h"
#include "Classes/ZBShareKit/Base/ZBShareAuthData.h"
#include "Classes/ZBShareKit/Base/ZBShareManager.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboAuthorizeView.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboData.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboAuthorizeView.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboData.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIViewController.h"

namespace zb_share {

void presentAuthorization(UIViewController& presenter, const std::shared_ptr<ZBShareAuthData>& record,
                          const std::shared_ptr<ZBShareDelegate>& delegate) {
    std::shared_ptr<ZBAuthorizeView> page;
    // A std::string compared with a C string compares the text, not the pointers.
    if (record->platformName() == QQWeiboData::kPlatformName)
        page = std::make_shared<QQWeiboAuthorizeView>();
    else if (record->platformName() == SinaWeiboData::kPlatformName)
        page = std::make_shared<SinaWeiboAuthorizeView>();
    // Leaving here, before the manager is touched, keeps its current delegate in place for an
    // unknown record.
    if (!page) return;
    auto manager = ZBShareManager::sharedInstance();
    page->setAuthDelegate(manager);
    manager->setShareDelegate(delegate);
    presenter.presentModalViewController(UINavigationController::initWithRootViewController(page), true);
}

} // namespace zb_share
