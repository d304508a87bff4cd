/*
 * Fills a board row and carries its favourite star through a server request. favAction and
 * removeFavourite meet in sendFavourite, which raises loading_, sends the request and shows a
 * progress box whose task, hudWaiting, polls that flag. The network callbacks lower the flag,
 * which lets the box go, and only networkFinished changes the bean and the star. The flag has to
 * fall on every path that ends a request, or the box would stay up.
 */
#include "Classes/UI/Board/BoardCell.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIWindow.h"

#include <chrono>
#include <thread>

namespace {

// The callbacks tell the two requests apart by these types; the reply filter words 122 as adding a
// favourite and 123 as removing one.
constexpr uint32_t kAddType = 122;
constexpr uint32_t kDeleteType = 123;

void moveX(const std::shared_ptr<UILabel>& label, CGFloat x) {
    if (!label) return;
    CGRect f = label->frame();
    f.origin.x = x;
    label->setFrame(f);
}

// A missing label counts as width 0, so the label after it starts at the bare gap.
CGFloat widthOf(const std::shared_ptr<UILabel>& label) {
    return label ? label->frame().size.width : 0;
}

void showAlert(const char* message) {
    UIAlertView::initWithTitle(std::string("提示"), std::string(message), nullptr, std::string("确定"), {})->show();
}

} // namespace

BoardCell::~BoardCell() {
    // An unanswered favourite request must not reach a row that is gone.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

void BoardCell::registerNibClass() {
    if (!NibLoader::isClassRegistered("BoardCell")) NibLoader::registerViewClass<BoardCell>("BoardCell");
}

std::shared_ptr<Forum> BoardCell::forum() const {
    return std::dynamic_pointer_cast<Forum>(tablebean());
}

// The labels are fitted before any is moved, because the positions come from the fitted widths: a
// title 60 wide puts the new-post count at x = 60 + 17 = 77. A bean that is no Forum leaves the
// labels as they were.
void BoardCell::reloadContent(const std::shared_ptr<ZBTableBean>& bean) {
    ZBTableCell::reloadContent(bean);
    auto f = forum();
    if (!f) return;
    auto fit = [](const std::shared_ptr<UILabel>& label, const std::string& text) {
        if (!label) return;
        label->setText(text);
        label->sizeToFit();
    };
    // Spaces are taken out after the HTML is flattened, so those that the flattening leaves go as
    // well.
    fit(titleLb_, tarvel::text::replaceAll(ZBUtil::flattenHTML(f->name()), " ", ""));
    fit(nPostLb_, "(新帖" + f->post_num_today() + ")");
    fit(threadNumLb_, "主题:" + f->thread_num());
    fit(postNumLb_, "帖子:" + f->post_num());
    moveX(nPostLb_, widthOf(titleLb_) + kNewPostGap);
    moveX(postNumLb_, widthOf(threadNumLb_) + kPostNumGap);

    if (!favBtn_) return;
    if (!gLoginUser) {
        // Only a member has favourites: the star keeps its own pictures and takes no touches.
        favBtn_->setUserInteractionEnabled(false);
        return;
    }
    // The row may have been filled before while nobody was logged in, which switched touches off,
    // so they are switched on again here.
    favBtn_->setUserInteractionEnabled(true);
    auto star = UIImage::imageNamed(f->isfav() ? "icon_fav.png" : "icon_unfav.png");
    if (iconfavImageView_) iconfavImageView_->setImage(star);
    favBtn_->setImage(star, UIControlStateNormal);
}

// The bean's flag decides the direction, not the picture on the button: a board marked as
// favourite is removed, any other is added.
void BoardCell::favAction(UIControl*) {
    if (auto f = forum()) sendFavourite(f->isfav());
}

void BoardCell::removeFavourite() {
    sendFavourite(true);
}

void BoardCell::sendFavourite(bool removing) {
    auto f = forum();
    // A second tap while the first request runs cannot happen (the box covers the window); a logged-out star
    // takes no touches, but a row filled before a logout may still be shown.
    if (!f || !gLoginUser || loading_ || !gNetworkManager) return;
    // Raised before the request goes out and before the box starts: hudWaiting returns as soon as
    // it finds the flag down, and an answer lowers it.
    loading_ = true;
    auto self = std::static_pointer_cast<BoardCell>(shared_from_this());
    hud_ = UIProgressHUD::initWithWindow(UIWindow::keyWindow());
    hud_->setLabelText(removing ? kRemoving : kAdding);
    hud_->setDelegate(self);
    if (auto w = window()) w->addSubview(hud_);
    auto header = gNetworkManager->updateFavourForum(gLoginUser->uid(), f->fid(), removing ? "delete" : "add",
                                                     std::static_pointer_cast<NetworkProtocol>(self));
    // Nothing was sent (no board id): nothing will answer, so the box must not wait for it.
    if (!header) loading_ = false;
    // The box keeps this row alive until it has gone, so the task may use it.
    hud_->showWhileExecuting([raw = this] { raw->hudWaiting(); }, self, true);
}

// Runs off the main thread, which is why loading_ is atomic. It looks every 10 ms and has no time
// limit of its own, so it relies on a callback, or on sendFavourite when nothing was sent, to
// lower the flag.
void BoardCell::hudWaiting() {
    while (loading_)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// hud_ is dropped only if it is still the box that was hidden, so a late call for an earlier box
// leaves a newer one in place.
void BoardCell::hudWasHidden(UIProgressHUD* hud) {
    if (hud) hud->removeFromSuperview();
    if (hud_.get() == hud) hud_.reset();
}

// The flag falls before the checks, so the box is released even when the header is missing or the
// row has no board.
void BoardCell::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    loading_ = false;
    auto f = forum();
    if (!header || !f) return;
    if (header->reqType() == kAddType) {
        if (favBtn_) favBtn_->setImage(UIImage::imageNamed("icon_fav.png"), UIControlStateNormal);
        f->setIsfav(true);
    } else if (header->reqType() == kDeleteType) {
        if (favBtn_) favBtn_->setImage(UIImage::imageNamed("icon_unfav.png"), UIControlStateNormal);
        f->setIsfav(false);
        // The timer holds the row strongly, so it lives through the 0.1 s even if its list lets go
        // of it meanwhile.
        if (delg()) {
            auto self = std::static_pointer_cast<BoardCell>(shared_from_this());
            tarvel::RunLoop::main().performAfter(kUnfavDelay, [self] { self->delayDelegateMethodPerform(); });
        }
    }
}

// The delegate is looked up again because it is held weakly and may have gone during the delay.
void BoardCell::delayDelegateMethodPerform() {
    auto f = forum();
    if (auto d = delg(); d && f) d->didUnfavForum(f, static_cast<unsigned>(f->idx()));
}

// Neither the bean nor the star is touched, so both still show the state from before the request
// and the member can try again.
void BoardCell::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    loading_ = false;
    if (!header) return;
    if (header->reqType() == kAddType)
        showAlert(kAddFailed);
    else if (header->reqType() == kDeleteType)
        showAlert(kRemoveFailed);
}

// Each slot takes only its own kind of view: a failed cast leaves it null and answers false. The
// other methods therefore test an outlet before using it.
bool BoardCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    auto label = [&](std::shared_ptr<UILabel>& slot) {
        return (slot = std::dynamic_pointer_cast<UILabel>(value)) != nullptr;
    };
    if (name == "titleLb") return label(titleLb_);
    if (name == "nPostLb") return label(nPostLb_);
    if (name == "threadNumLb") return label(threadNumLb_);
    if (name == "postNumLb") return label(postNumLb_);
    if (name == "iconfavImageView")
        return (iconfavImageView_ = std::dynamic_pointer_cast<UIImageView>(value)) != nullptr;
    if (name == "favBtn") return (favBtn_ = std::dynamic_pointer_cast<UIButton>(value)) != nullptr;
    return false;
}

UIControl::Action BoardCell::actionNamed(const std::string& name) {
    if (name == "favAction:") return [this](UIControl* sender, UIEvent*) { favAction(sender); };
    return nullptr;
}
