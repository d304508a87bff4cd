#include "Classes/UI/Board/SndBoardViewController.h"

#include "Classes/Beans/Forum.h"
#include "Classes/UI/Board/BoardCompose.h"
#include "Classes/UI/Board/SndBoardTableController.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"

#include <array>

namespace {

void registerNibClasses() {
    CustomSegment::registerNibClass();
    SndBoardTableController::registerNibClass();
}

} // namespace

SndBoardViewController::SndBoardViewController() {
    registerNibClasses();
    setHidesBottomBarWhenPushed(true);
}

SndBoardViewController::~SndBoardViewController() {
    // A page that is gone must not be asked to reload.
    if (addedPostToken_) NSNotificationCenter::defaultCenter().removeObserverToken(addedPostToken_);
}

std::shared_ptr<SndBoardViewController> SndBoardViewController::createWithForum(const std::shared_ptr<Forum>& forum) {
    auto page = std::make_shared<SndBoardViewController>();
    page->setSelectedForum(forum);
    return page;
}

std::shared_ptr<SndBoardViewController> SndBoardViewController::createForBoard(const std::string& fid,
                                                                               const std::string& name, bool hasChild) {
    auto forum = std::make_shared<Forum>();
    forum->setFid(fid);
    forum->setName(name);
    forum->setHasChild(hasChild);
    return createWithForum(forum);
}

std::string SndBoardViewController::kindForSegment(bool hasChild, int index) {
    static constexpr std::array<const char*, 3> kWithChildren = {"thread", "child", "top"};
    static constexpr std::array<const char*, 4> kWithout = {"thread", "top", "essence", "new"};
    if (index < 0) return {};
    if (hasChild) return static_cast<size_t>(index) < kWithChildren.size() ? kWithChildren[index] : "";
    return static_cast<size_t>(index) < kWithout.size() ? kWithout[index] : "";
}

void SndBoardViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    std::weak_ptr<SndBoardViewController> weak = std::static_pointer_cast<SndBoardViewController>(shared_from_this());
    writeBtn_ = board_compose::setUpBoardPage(*this, selectedForum_, [weak](UIControl* sender) {
        if (auto self = weak.lock()) self->writeBtnAction(sender);
    });

    const bool hasChild = selectedForum_ && selectedForum_->hasChild();
    if (sndBoardSegment_) {
        if (hasChild)
            sndBoardSegment_->setCustomSegmentItems({"主题列表", "子版块", "置顶帖"});
        else
            sndBoardSegment_->setCustomSegmentItems({"主题列表", "置顶帖", "精华帖", "新主题"});
        sndBoardSegment_->setBackgroundImage(UIImage::imageNamed("bg_segments.png"));
        sndBoardSegment_->setSelectedImage(UIImage::imageNamed("bg_segment_selected_blue.png"));
        sndBoardSegment_->setDelegate(std::static_pointer_cast<SndBoardViewController>(shared_from_this()));
        sndBoardSegment_->show();
    }

    sndBoardType_ = "thread";
    if (auto list = sndBoardTableCtrl_) {
        list->setCellType(sndBoardType_);
        list->setDelg(std::static_pointer_cast<SndBoardViewController>(shared_from_this()));
        list->setSelected(selectedForum_);
        list->setTableNavController(navigationController());
        list->refreshManually();
    }

    if (!addedPostToken_) addedPostToken_ = board_compose::reloadListOnAddedPost(weak);
}

void SndBoardViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Pushed before its view loaded, the list learns its navigation controller here at the latest.
    if (sndBoardTableCtrl_ && !sndBoardTableCtrl_->tableNavController())
        sndBoardTableCtrl_->setTableNavController(navigationController());
    UsageAnalytics::beginLogPageView(ZBStatPage::kSndBoard);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kSndBoard);
}

void SndBoardViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(ZBStatPage::kSndBoard);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kSndBoard);
}

void SndBoardViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    sndBoardSegment_.reset();
    sndBoardTableCtrl_.reset();
}

void SndBoardViewController::backBtnAction(UIControl*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void SndBoardViewController::writeBtnAction(UIControl*) {
    board_compose::composeInBoard(std::static_pointer_cast<UIViewController>(shared_from_this()), selectedForum_);
}

void SndBoardViewController::didSelectedSegmentAtIndex(int index) {
    auto list = sndBoardTableCtrl_;
    if (!list) return;
    list->setSelected(selectedForum_);
    const std::string kind = kindForSegment(selectedForum_ && selectedForum_->hasChild(), index);
    if (kind.empty()) return;
    sndBoardType_ = kind;
    list->setCellType(kind);
    list->clearTable();
    list->refreshManually();
}

void SndBoardViewController::tableRefreshWillStart() {
    if (sndBoardSegment_) sndBoardSegment_->forbidUserInteraction();
}

void SndBoardViewController::tableMoreWillStart() {
    if (sndBoardSegment_) sndBoardSegment_->forbidUserInteraction();
}

void SndBoardViewController::tableLoadDone(bool, const NetworkData&) {
    if (sndBoardSegment_) sndBoardSegment_->enableUserInteraction();
}

bool SndBoardViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "sndBoardSegment")
        return (sndBoardSegment_ = std::dynamic_pointer_cast<CustomSegment>(value)) != nullptr;
    if (name == "sndBoardTableCtrl")
        return (sndBoardTableCtrl_ = std::dynamic_pointer_cast<SndBoardTableController>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}
