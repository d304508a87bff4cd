#include "Classes/UI/Board/SndBoardTableController.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/BoardCell.h"
#include "Classes/UI/Post/FocusCell.h"
#include "Classes/UI/Board/ChildBoardViewController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UINavigationController.h"

namespace {

std::optional<std::string> memberUid() {
    if (gLoginUser) return gLoginUser->uid();
    return std::nullopt;
}

} // namespace

SndBoardTableController::SndBoardTableController() {
    BoardCell::registerNibClass();
    FocusCell::registerNibClass();
}

SndBoardTableController::~SndBoardTableController() {
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

void SndBoardTableController::registerNibClass() {
    if (!NibLoader::isClassRegistered("SndBoardTableController"))
        NibLoader::registerClass("SndBoardTableController", [](const nlohmann::ordered_json&) {
            return std::make_shared<SndBoardTableController>();
        });
}

void SndBoardTableController::viewDidLoad() {
    ZBTableController::viewDidLoad();
    setCellNibName(kThreadRowNib);
    resetPullColours();
}

void SndBoardTableController::resetPullColours() {
    usePullViewsOnLight();
}

void SndBoardTableController::setCellType(const std::string& type) {
    cellType_ = type;
    setCellNibName(type == "child" ? "BoardCell" : kThreadRowNib);
    resetPullColours();
}

bool SndBoardTableController::sendThreads() {
    if (!gNetworkManager || !selected_) return true;
    std::optional<std::string> type;
    if (cellType_ == "top" || cellType_ == "essence" || cellType_ == "new") type = cellType_;
    gNetworkManager->getThreadListByFid(selected_->fid(), std::nullopt, pageCount_, kPageSize, memberUid(), true, type,
                                        std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this()));
    return true;
}

bool SndBoardTableController::refreshAction() {
    if (cellType_ == "child") {
        if (gNetworkManager && selected_)
            gNetworkManager->getForumList(selected_->fid(), std::nullopt, memberUid(),
                                          std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this()));
        return true;
    }
    pageCount_ = 0;
    setPagemax(kPageSize);
    return sendThreads();
}

bool SndBoardTableController::more() {
    if (cellType_ == "child") return false;
    return ZBTableController::more();
}

bool SndBoardTableController::moreAction() {
    pageCount_ += 1;
    setPagemax(kPageSize);
    return sendThreads();
}

void SndBoardTableController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    ZBTableController::networkFinished(header);
    if (cellType_ == "child") disableMore();
}

void SndBoardTableController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    // The page that failed is asked again by the next pull, not skipped.
    const bool failedNextPage = refreshType() == 2 && isMoreing();
    ZBTableController::networkFailed(header);
    if (failedNextPage && pageCount_ > 0) pageCount_ -= 1;
}

void SndBoardTableController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    const auto& rows = tableDatas();
    auto nav = tableNavController();
    if (nav && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < rows.size()) {
        const auto& bean = rows[static_cast<size_t>(indexPath.row)];
        if (cellType_ == "child") {
            if (auto forum = std::dynamic_pointer_cast<Forum>(bean)) {
                auto page = std::make_shared<ChildBoardViewController>();
                page->setSelectedForum(forum);
                nav->pushViewController(page, true);
            }
        } else if (auto thread = std::dynamic_pointer_cast<Thread>(bean)) {
            auto detail = std::make_shared<ThreadDetailContoller>();
            detail->setThread(thread);
            nav->pushViewController(detail, true);
        }
    }
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, true);
}
