/*
 * Drives pull-to-refresh for a table from its dragging events. Scrolling during a drag switches
 * the texts and arrows, and letting go past the threshold opens an inset, starts the spinner and
 * calls refresh, which asks the delegate. The more button reaches refresh by its own action.
 * dragType_ remembers which way started the load, and endLoadingSuccessed and stopLoadingComplete
 * read it to undo the matching visuals. isLoading_ keeps out new drags and button presses until
 * endLoadingSuccessed is called. initRefreshTitleWithType must run before dragging events arrive,
 * because they use the header views unchecked.
 */
#include "Classes/Utils/refreshTableView/RefreshTableView.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

namespace {

// Interface files may hold one (as a plain table: pull-up off until initRefreshTitleWithType).
const bool gRegistered = [] {
    // Runs during static initialisation; the check leaves an earlier registration under this name
    // in place.
    if (!NibLoader::isClassRegistered("RefreshTableView"))
        NibLoader::registerViewClass<RefreshTableView>("RefreshTableView");
    return true;
}();

constexpr double kPi = std::numbers::pi;
constexpr double kArrowDuration = 0.2;

std::shared_ptr<UILabel> makeLabel(const CGRect& frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setText(text);
    return label;
}

std::shared_ptr<UIActivityIndicatorView> makeSpinner(UIActivityIndicatorViewStyle style, const CGRect& frame) {
    auto spinner = std::make_shared<UIActivityIndicatorView>(style);
    spinner->setFrame(frame);
    spinner->setHidesWhenStopped(true);
    return spinner;
}

std::string nowText() {
    const std::time_t t = static_cast<std::time_t>(std::floor(tarvel::RunLoop::main().clock().wallTime()));
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    // The formatted time takes 19 characters and a terminator, so 32 bytes are enough for
    // four-digit years.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

} // namespace

RefreshTableView::RefreshTableView(const CGRect& frame, UITableViewStyle style) : UITableView(frame, style) {
    (void)gRegistered;
}

RefreshTableView::~RefreshTableView() = default;

void RefreshTableView::initRefreshTitleWithType(int type) {
    textPull_ = "往下拉刷新...";
    textUp_ = "往上拉获取更多...";
    textRelease_ = "松开加载...";
    textLoading_ = "正在载入...";
    addPullToRefreshHeader();
    isDragging_ = false;
    isLoading_ = false;
    // Type 1 only permits the pull-up footer; reloadData adds it once the content is at least as
    // tall as the table. Type 2 leaves pullUpEnable_ as it was.
    if (type == 0) {
        pullUpEnable_ = false;
    } else if (type == 1) {
        pullUpEnable_ = true;
    } else if (type == 2) {
        addButtonToRefreshFooter();
    }
}

void RefreshTableView::addPullToRefreshHeader() {
    if (headerView_) headerView_->removeFromSuperview();
    // The header ends where the first row begins. At a pull of 52 the strip from y = 260 to 312 is
    // in sight, so the labels, arrow and spinner are all placed below 260.
    headerView_ = std::make_shared<UIView>(CGRectMake(0, -kPullViewHeight, 320, kPullViewHeight));
    headerView_->setBackgroundColor(UIColor::clearColor());
    headerLabel_ = makeLabel(CGRectMake(0, 273, 320, 13), textPull_);
    headerTimeLabel_ = makeLabel(CGRectMake(0, 286, 320, 13), "");
    headerArrow_ = std::make_shared<UIImageView>(UIImage::imageNamed("arrow.png"));
    headerArrow_->setFrame(CGRectMake(12.5, 264, 27, 44));
    headerSpinner_ = makeSpinner(UIActivityIndicatorViewStyleGray, CGRectMake(16, 276, 20, 20));
    headerView_->addSubview(headerLabel_);
    headerView_->addSubview(headerTimeLabel_);
    headerView_->addSubview(headerArrow_);
    headerView_->addSubview(headerSpinner_);
    addSubview(headerView_);
}

void RefreshTableView::addPullToRefreshFooter() {
    if (footerView_) footerView_->removeFromSuperview();
    footerView_ = std::make_shared<UIView>(CGRectMake(0, contentSize().height, 320, kPullViewHeight));
    footerView_->setBackgroundColor(UIColor::clearColor());
    footerLabel_ = makeLabel(CGRectMake(0, 13, 320, 13), textUp_);
    footerTimeLabel_ = makeLabel(CGRectMake(0, 26, 320, 13), "");
    footerArrow_ = std::make_shared<UIImageView>(UIImage::imageNamed("arrow.png"));
    footerArrow_->setFrame(CGRectMake(12.5, 4, 27, 44));
    // Half a turn is the footer arrow's resting position, the opposite of the header's.
    footerArrow_->setTransform(CGAffineTransformMakeRotation(kPi));
    footerSpinner_ = makeSpinner(UIActivityIndicatorViewStyleGray, CGRectMake(16, 16, 20, 20));
    footerView_->addSubview(footerLabel_);
    footerView_->addSubview(footerTimeLabel_);
    footerView_->addSubview(footerArrow_);
    footerView_->addSubview(footerSpinner_);
    addSubview(footerView_);
    bringSubviewToFront(footerView_);
}

void RefreshTableView::addButtonToRefreshFooter() {
    moreButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    moreButton_->setFrame(CGRectMake(0, 0, bounds().size.width, 30));
    moreButton_->setTitle("更      多", UIControlStateNormal);
    // The image is read here once, so setMoreButtonImage has to be called before the button is
    // built.
    moreButton_->setBackgroundImage(moreButtonImage_, UIControlStateNormal);
    // The table holds the button and the button its handler; a strong pointer in the handler would
    // close a cycle.
    std::weak_ptr<RefreshTableView> weak = std::static_pointer_cast<RefreshTableView>(shared_from_this());
    moreButton_->addTarget(
        shared_from_this(),
        [weak](UIControl*, UIEvent*) {
            if (auto self = weak.lock()) self->moreButtonAction();
        },
        UIControlEventTouchUpInside);
    const CGFloat w = moreButton_->frame().size.width;
    // Centres the 20-point spinner: a width of 320 gives x = 150, and y = 5 fits the height of 30.
    buttonSpinner_ = makeSpinner(UIActivityIndicatorViewStyleWhite, CGRectMake((w - 20) / 2, 5, 20, 20));
    moreButton_->addSubview(buttonSpinner_);
    setTableFooterView(moreButton_);
}

bool RefreshTableView::footerAttached() const {
    // footerView_ stays set after the footer is taken out of the table, so the superview decides.
    return footerView_ && footerView_->superviewPointer() == this;
}

void RefreshTableView::reloadData() {
    // The base reload comes first because the footer is fitted to the new contentSize.
    UITableView::reloadData();
    if (contentSize().height < frame().size.height) {
        if (footerAttached()) footerView_->removeFromSuperview();
    } else if (!footerAttached()) {
        // A removed footer is built anew here rather than put back.
        if (pullUpEnable_) addPullToRefreshFooter();
    } else {
        const CGRect f = footerView_->frame();
        footerView_->setFrame(CGRectMake(f.origin.x, contentSize().height, f.size.width, f.size.height));
    }
}

// The offset at which the footer is pulled out by the threshold: content 1000 and table 460 put
// the bottom at 540, so the edge is 592.
CGFloat RefreshTableView::pullUpEdge() const {
    return contentSize().height - frame().size.height + kThreshold;
}

void RefreshTableView::turnArrow(const std::shared_ptr<UIImageView>& arrow, CGFloat angle) {
    if (!arrow) return;
    UIView::animateWithDuration(kArrowDuration, [&] { arrow->setTransform(CGAffineTransformMakeRotation(angle)); });
}

void RefreshTableView::scrollViewWillBeginDragging(UIScrollView*) {
    if (isLoading_) return;
    isDragging_ = true;
}

void RefreshTableView::scrollViewDidScroll(UIScrollView* scrollView) {
    UIScrollView* sv = scrollView ? scrollView : this;
    const CGFloat y = sv->contentOffset().y;
    if (isLoading_) {
        // Keep the loading view in sight while the reader scrolls.
        UIEdgeInsets inset = sv->contentInset();
        // At y = -30 the top inset becomes 30, so the header stays exactly as far open as it is
        // scrolled; beyond -52 the inset is left alone.
        if (y >= -kThreshold && y <= 0) {
            inset.top = -y;
            sv->setContentInset(inset);
        } else if (y > 0 && y <= pullUpEdge()) {
            inset.bottom = kThreshold;
            sv->setContentInset(inset);
        }
        return;
    }
    // Coasting after the finger is lifted leaves texts and arrows alone.
    if (!isDragging_) return;
    if (y < 0) {
        if (y < -kThreshold) {
            headerLabel_->setText(textRelease_);
            turnArrow(headerArrow_, kPi);
        } else {
            headerLabel_->setText(textPull_);
            // A full turn draws the arrow as at angle 0.
            turnArrow(headerArrow_, 2 * kPi);
        }
    } else if (y > 0 && footerAttached()) {
        if (y > pullUpEdge()) {
            footerLabel_->setText(textRelease_);
            turnArrow(footerArrow_, 2 * kPi);
        } else {
            footerLabel_->setText(textUp_);
            turnArrow(footerArrow_, kPi);
        }
    }
}

void RefreshTableView::scrollViewDidEndDragging(UIScrollView* scrollView, bool) {
    if (isLoading_) return;
    isDragging_ = false;
    UIScrollView* sv = scrollView ? scrollView : this;
    const CGFloat y = sv->contentOffset().y;
    if (y <= -kThreshold) {
        dragType_ = PullDown;
        UIView::animateWithDuration(kInsetDuration, [&] { sv->setContentInset(UIEdgeInsets{kThreshold, 0, 0, 0}); });
        headerLabel_->setText(textLoading_);
        headerArrow_->setHidden(true);
        headerSpinner_->startAnimating();
        // Called last, because a delegate may answer within the call, and endLoadingSuccessed must
        // find the inset and spinner already set.
        refresh();
    } else if (footerAttached() && y > pullUpEdge()) {
        dragType_ = PullUp;
        // Rests the table with exactly the footer's 52-point strip showing below the last row.
        const CGPoint target{sv->contentOffset().x, pullUpEdge()};
        UIView::animateWithDuration(kInsetDuration, [&] {
            sv->setContentInset(UIEdgeInsets{0, 0, kThreshold, 0});
            sv->setContentOffset(target);
        });
        footerLabel_->setText(textLoading_);
        footerArrow_->setHidden(true);
        footerSpinner_->startAnimating();
        refresh();
    } else {
        sv->setContentInset(UIEdgeInsets{0, 0, 0, 0});
    }
}

void RefreshTableView::moreButtonAction() {
    if (isLoading_) return;
    dragType_ = MoreButton;
    if (buttonSpinner_) buttonSpinner_->startAnimating();
    refresh();
}

void RefreshTableView::refresh() {
    // Set before the delegate is asked: an answer given within the call clears it again, and
    // setting it afterwards would leave the table loading for good.
    isLoading_ = true;
    // Keeps the table alive should the delegate release it during the call.
    auto keep = shared_from_this();
    auto d = refreshDelegate();
    if (!d) return;
    switch (dragType_) {
    case PullDown:
        d->pullDownRefresh();
        break;
    case PullUp:
        d->pullUpRefresh();
        break;
    default:
        d->pressButtonToRefresh();
        break;
    }
}

void RefreshTableView::endLoadingSuccessed(bool) {
    reloadData();
    if (dragType_ == PullDown || dragType_ == PullUp) {
        // The animation may outlive the table, so its completion holds only a weak pointer.
        std::weak_ptr<RefreshTableView> weak = std::static_pointer_cast<RefreshTableView>(shared_from_this());
        UIView::animateWithDuration(
            kInsetDuration,
            [&] {
                setContentInset(UIEdgeInsets{0, 0, 0, 0});
                if (dragType_ == PullDown && headerArrow_)
                    headerArrow_->setTransform(CGAffineTransformIdentity);
                else if (footerArrow_)
                    footerArrow_->setTransform(CGAffineTransformMakeRotation(kPi));
            },
            [weak](bool finished) {
                if (auto self = weak.lock()) self->stopLoadingComplete(finished);
            });
    } else if (buttonSpinner_) {
        buttonSpinner_->stopAnimating();
    }
    isLoading_ = false;
}

// Runs after the inset has closed, so the spinner keeps turning while the strip slides away.
void RefreshTableView::stopLoadingComplete(bool) {
    const std::string when = nowText();
    if (dragType_ == PullDown) {
        headerLabel_->setText(textPull_);
        headerTimeLabel_->setText("上次刷新时间: " + when);
        headerArrow_->setHidden(false);
        headerSpinner_->stopAnimating();
    } else if (dragType_ == PullUp && footerView_) {
        footerLabel_->setText(textUp_);
        footerTimeLabel_->setText("上次获取更多时间: " + when);
        footerArrow_->setHidden(false);
        footerSpinner_->stopAnimating();
    }
}
