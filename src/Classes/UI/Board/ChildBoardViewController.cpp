#include "Classes/UI/Board/ChildBoardViewController.h"

#include "Classes/Beans/Forum.h"
#include "Classes/UI/Board/BoardCompose.h"
#include "Classes/UI/Board/SndBoardTableController.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"

ChildBoardViewController::ChildBoardViewController() {
    SndBoardTableController::registerNibClass();
}

ChildBoardViewController::~ChildBoardViewController() {
    // A page that is gone must not be asked to reload.
    if (addedPostToken_) NSNotificationCenter::defaultCenter().removeObserverToken(addedPostToken_);
}

void ChildBoardViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    std::weak_ptr<ChildBoardViewController> weak =
        std::static_pointer_cast<ChildBoardViewController>(shared_from_this());
    writeBtn_ = board_compose::setUpBoardPage(*this, selectedForum_, [weak](UIControl* sender) {
        if (auto self = weak.lock()) self->writeBtnAction(sender);
    });

    if (auto list = sndBoardTableCtrl_) {
        list->setCellType("childPost");
        list->setSelected(selectedForum_);
        list->setTableNavController(navigationController());
        list->refreshManually();
    }

    if (!addedPostToken_) addedPostToken_ = board_compose::reloadListOnAddedPost(weak);
}

void ChildBoardViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (sndBoardTableCtrl_ && !sndBoardTableCtrl_->tableNavController())
        sndBoardTableCtrl_->setTableNavController(navigationController());
    UsageAnalytics::beginLogPageView(ZBStatPage::kChildBoard);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kChildBoard);
}

void ChildBoardViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(ZBStatPage::kChildBoard);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kChildBoard);
}

void ChildBoardViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    sndBoardTableCtrl_.reset();
}

void ChildBoardViewController::backBtnAction(UIControl*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ChildBoardViewController::writeBtnAction(UIControl*) {
    board_compose::composeInBoard(std::static_pointer_cast<UIViewController>(shared_from_this()), selectedForum_);
}

bool ChildBoardViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "sndBoardTableCtrl")
        return (sndBoardTableCtrl_ = std::dynamic_pointer_cast<SndBoardTableController>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}
