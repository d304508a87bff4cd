/*
 * Lists the two services and lets the member bind or unbind each one. A tap on a row's button
 * leads either to the login page or to a confirmation, depending on whether the record's token has
 * expired. Both ways end in a table reload, which builds the cells again from the records, so the
 * button pictures follow the records and no bound flag is kept here.
 */
#include "Classes/ZBShareKit/ShareBindingViewController.h"

#include "Classes/Utils/RWUICreator.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboAuthorizeView.h"
#include "Classes/ZBShareKit/ShareAuthorization.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboData.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboAuthorizeView.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboData.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITableViewCell.h"

#include <cstdio>

ShareBindingViewController::ShareBindingViewController() = default;

ShareBindingViewController::~ShareBindingViewController() {
    // Passes the raw pointer because shared_from_this() cannot be used in a destructor: no shared
    // owner is left by then.
    if (auto manager = ZBShareManager::sharedInstance()) manager->releaseShareDelegate(this);
}

void ShareBindingViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    navigationItem()->setLeftBarButtonItem(
        RWUICreator::createBackButtonItem("", shared_from_this(), [this](UIControl*, UIEvent*) { backAction(); }));

    table_ = std::make_shared<UITableView>(view()->bounds(), UITableViewStylePlain);
    table_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table_->setIdentifier("table");
    table_->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(shared_from_this()));
    table_->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(shared_from_this()));
    view()->addSubview(table_);

    // The order matters: cellForRowAtIndexPath takes row 0 for Sina when it picks the picture. The
    // list is filled before the reload, as the row count is its size.
    platforms_ = {SinaWeiboData::sharedInstance(), QQWeiboData::sharedInstance()};
    table_->reloadData();
}

void ShareBindingViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(kPageName);
    UsageAnalytics::beginLogPageView(kPageName);
}

void ShareBindingViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // The name must be the one given to startPage, so that start and end form a pair.
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(kPageName);
    UsageAnalytics::endLogPageView(kPageName);
}

void ShareBindingViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

int ShareBindingViewController::numberOfRowsInSection(UITableView*, int) {
    return static_cast<int>(platforms_.size());
}

CGFloat ShareBindingViewController::heightForRowAtIndexPath(UITableView*, NSIndexPath) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> ShareBindingViewController::cellForRowAtIndexPath(UITableView*,
                                                                                   NSIndexPath indexPath) {
    const int row = indexPath.row;
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // An index outside the list gets a blank cell instead of reading past the vector.
    if (row < 0 || row >= static_cast<int>(platforms_.size())) return cell;
    const auto& record = platforms_[row];
    cell->imageView()->setImage(
        UIImage::imageNamed(row == 0 ? "share_platform_sina.png" : "share_platform_tencent.png"));
    cell->textLabel()->setText(record->platformName());

    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    // The button is 30 points high in a 60-point row, so a top of 15 centres it.
    button->setFrame(CGRectMake(200, 15, 100, 30));
    // The tag carries the row to the tap handler. A missing sender gives -1 there, which
    // authAction rejects.
    button->setTag(row);
    button->setTitleColor(UIColor::darkGrayColor(), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(record->tokenExpired() ? "btn_binding.png" : "btn_unbinding.png"),
                     UIControlStateNormal);
    button->addTarget(
        shared_from_this(), [this](UIControl* sender, UIEvent*) { authAction(sender ? sender->tag() : -1); },
        UIControlEventTouchUpInside);
    cell->contentView()->addSubview(button);
    return cell;
}

void ShareBindingViewController::authAction(int row) {
    if (row < 0 || row >= static_cast<int>(platforms_.size())) return;
    const auto& record = platforms_[row];
    // The same test chose the button's picture, but it runs again at the tap, so a token that
    // expired while the row was on screen leads to a login, not to the unbinding question.
    if (record->tokenExpired()) {
        openAuthorization(record);
        return;
    }
    // Remembered before the alert is shown, since the answer arrives later in
    // didDismissWithButtonIndex, which gets only a button index.
    tmpAuthData_ = record;
    char message[256];
    // snprintf never writes past the buffer; a text beyond 255 bytes would be cut.
    std::snprintf(message, sizeof message, "确定要取消绑定%s？", record->platformName().c_str());
    UIAlertView::initWithTitle("提示", std::string(message),
                               std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()), "取消", {"确定"})
        ->show();
}

void ShareBindingViewController::didDismissWithButtonIndex(UIAlertView*, int buttonIndex) {
    // Index 1 is the confirming button. After a cancel the remembered record stays, without
    // effect, until the next unbinding question replaces it.
    if (buttonIndex != 1) return;
    if (auto record = tmpAuthData_.lock()) record->logout();
    tmpAuthData_.reset();
    if (table_) table_->reloadData();
}

void ShareBindingViewController::openAuthorization(const std::shared_ptr<ZBShareAuthData>& record) {
    zb_share::presentAuthorization(*this, record, std::dynamic_pointer_cast<ZBShareDelegate>(shared_from_this()));
}

// The arguments are not needed: success and failure both close the login page, and the reload
// reads the outcome from the records.
void ShareBindingViewController::authPlatform(int, bool, const std::shared_ptr<ZBShareAuthData>&) {
    dismissModalViewControllerAnimated(true);
    if (table_) table_->reloadData();
}
