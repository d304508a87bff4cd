/*
 * Shows two board lists in one table, favourites in section 0 and recommended boards in section 1,
 * and hands a tapped board to the delegate. viewDidLoad connects the table and then asks for both
 * lists through hitBoardBackView, the same method a tap on a group header reaches. Answers come
 * back through networkFinished, which tells them apart by request type, replaces the matching list
 * and reloads the table. An empty list doubles as the sign that it still has to be fetched, so a
 * failed request needs no flag of its own.
 */
#include "Classes/UI/writer/QuickPostingViewController.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/CATransform3D.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITableViewCell.h"

#include <cmath>
#include <numbers>

namespace {
constexpr const char* kCellId = "QuickPostingCell";
// These must equal the reqType() the network manager puts on the two list requests; an answer with
// another number is dropped in networkFinished.
constexpr uint32_t kRecomRequest = 103;
constexpr uint32_t kFavRequest = 118;
} // namespace

QuickPostingViewController::QuickPostingViewController(std::string nibName) : UIViewController(std::move(nibName)) {
    setHidesBottomBarWhenPushed(true);
}

QuickPostingViewController::~QuickPostingViewController() {
    // Its lists' requests die with it.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

bool QuickPostingViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    // The cast result is stored even when it is null, so an object of the wrong type leaves the
    // table unset and the outlet is reported as not connected.
    if (name == "quickPostingTable")
        return (quickPostingTable_ = std::dynamic_pointer_cast<UITableView>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

std::string QuickPostingViewController::cleanName(const std::string& name) {
    std::string flat = ZBUtil::flattenHTML(name);
    std::string out;
    out.reserve(flat.size());
    // Working byte by byte is enough for UTF-8 text, as a space byte cannot occur inside a
    // multi-byte character. "A B 区" becomes "AB区".
    for (char ch : flat)
        if (ch != ' ') out += ch;
    return out;
}

void QuickPostingViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    auto self = std::dynamic_pointer_cast<QuickPostingViewController>(shared_from_this());
    if (showType_ == 1) {
        // The button belongs to this controller's own navigation item, so a strong pointer in its
        // closure would form a cycle and keep the controller alive.
        std::weak_ptr<QuickPostingViewController> weak = self;
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
                if (auto s = weak.lock()) s->cancelBtnAction();
            }));
    }
    // Both lists are emptied because hitBoardBackView requests just the empty ones; a view loaded
    // a second time therefore fetches them afresh.
    recomForumDatas_.clear();
    favForumDatas_.clear();
    if (quickPostingTable_) {
        quickPostingTable_->setDataSource(self);
        quickPostingTable_->setDelegate(self);
    }
    hitBoardBackView(nullptr);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setTintColor(UIColor::colorWithRed(80 / 255.0, 180 / 255.0, 210 / 255.0, 1));
}

void QuickPostingViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    quickPostingTable_.reset();
}

void QuickPostingViewController::cancelBtnAction() {
    dismissModalViewControllerAnimated(true);
}

const std::vector<std::shared_ptr<Forum>>& QuickPostingViewController::listOf(int section) const {
    // Anything but section 0 gives the recommended boards; the header titles in
    // viewForHeaderInSection follow the same order.
    return section == 0 ? favForumDatas_ : recomForumDatas_;
}

int QuickPostingViewController::numberOfSectionsInTableView(UITableView*) {
    return 2;
}

int QuickPostingViewController::numberOfRowsInSection(UITableView*, int section) {
    return static_cast<int>(listOf(section).size());
}

CGFloat QuickPostingViewController::heightForHeaderInSection(UITableView*, int) {
    return kHeaderHeight;
}

std::shared_ptr<UIView> QuickPostingViewController::viewForHeaderInSection(UITableView*, int section) {
    auto header = BoardBackView::loadFromNib();
    if (!header) return nullptr;
    // Held weakly by the header: the chooser goes when it is dismissed.
    header->setDelegate(std::dynamic_pointer_cast<QuickPostingViewController>(shared_from_this()));
    header->setTitle(section == 0 ? "收藏版块" : "推荐版块");
    // An empty group shows its icon turned by a quarter, a loaded one shows it as the interface
    // file has it. The reload after an answer builds the headers again and so updates the icon.
    if (listOf(section).empty() && header->iconImageView())
        header->iconImageView()->layer()->setTransform(CATransform3DMakeRotation(-std::numbers::pi / 2, 0, 0, 1));
    return header;
}

std::shared_ptr<UITableViewCell> QuickPostingViewController::cellForRowAtIndexPath(UITableView* tableView,
                                                                                   NSIndexPath indexPath) {
    auto cell = tableView ? tableView->dequeueReusableCellWithIdentifier(kCellId) : nullptr;
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyleSubtitle, kCellId);
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        if (cell->textLabel()) cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    }
    const auto& list = listOf(indexPath.section);
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < list.size()) {
        const auto& forum = list[static_cast<size_t>(indexPath.row)];
        // The cleaned name goes back into the bean: the composer shows the same name.
        forum->setName(cleanName(forum->name()));
        if (cell->textLabel()) cell->textLabel()->setText(forum->name());
    }
    return cell;
}

void QuickPostingViewController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    const auto& list = listOf(indexPath.section);
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < list.size()) {
        // A copy of the pointer, not a reference into the list, keeps the board alive while the
        // delegate reacts, which may include dismissing this chooser.
        auto forum = list[static_cast<size_t>(indexPath.row)];
        if (auto d = delegate()) d->didSelectForum(this, forum);
    }
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, true);
}

void QuickPostingViewController::hitBoardBackView(BoardBackView*) {
    if (!gNetworkManager) return;
    auto self = std::dynamic_pointer_cast<QuickPostingViewController>(shared_from_this());
    const std::string uid = gLoginUser ? gLoginUser->uid() : std::string();
    const std::optional<std::string> optUid = uid.empty() ? std::nullopt : std::optional<std::string>(uid);
    // A list that has arrived is not asked for again, whichever header was tapped. With favourites
    // loaded and recommendations empty, one request goes out. Without a login the recommended list
    // is asked for with no user id, the favourites with an empty one.
    if (recomForumDatas_.empty()) gNetworkManager->getForumListByType(0, kListCount, optUid, "recom", self);
    if (favForumDatas_.empty()) gNetworkManager->getUserFavForumList(uid, 0, kListCount, self);
}

void QuickPostingViewController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    // The answer replaces the whole list. An answer without boards leaves it empty, so the next
    // tap on a header asks again.
    if (header->reqType() == kRecomRequest) recomForumDatas_ = header->data().beansAs<Forum>();
    else if (header->reqType() == kFavRequest) favForumDatas_ = header->data().beansAs<Forum>();
    else return;
    if (quickPostingTable_) quickPostingTable_->reloadData();
}

void QuickPostingViewController::networkFailed(const std::shared_ptr<NetworkHeader>&) {
    // The list stays empty; a tap on its header asks again.
}
