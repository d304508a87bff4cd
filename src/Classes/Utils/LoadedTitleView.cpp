/*
 * Draws a title made of an icon, a name and an arrow, and manages a drop-down menu opened from the
 * name or the arrow. show creates the title parts, while the menu is built on the first pull-down
 * and then reused. pullDownAction attaches the menu to the owner's window or takes it off again;
 * the menu entries go through open, which pushes a screen on the owner's navigation controller and
 * closes the menu. The owner is held weakly, so each use copes with its absence.
 */
#include "Classes/Utils/LoadedTitleView.h"

#include "Classes/Utils/ScreenRegistry.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWindow.h"

namespace {
constexpr CGFloat kIconWidth = 17, kIconHeight = 21;
constexpr CGFloat kArrowWidth = 12, kArrowHeight = 7;
} // namespace

LoadedTitleView::LoadedTitleView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
}

std::shared_ptr<LoadedTitleView> LoadedTitleView::initWithFrame(const CGRect& frame) {
    return std::make_shared<LoadedTitleView>(frame);
}

LoadedTitleView::~LoadedTitleView() {
    // The menu's buttons call back into this view: never leave them on a window without it.
    if (pullDownView_) pullDownView_->removeFromSuperview();
}

// One handler shape serves all the buttons: the member function to run is passed in as a pointer.
// The lambda holds a plain this, so no button made here may be tapped after the view is gone.
std::shared_ptr<UIButton> LoadedTitleView::makeButton(const CGRect& frame,
                                                      void (LoadedTitleView::*action)(UIControl*)) {
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setFrame(frame);
    b->setBackgroundColor(UIColor::clearColor());
    b->addTarget([this, action](UIControl* sender, UIEvent*) { (this->*action)(sender); }, UIControlEventTouchUpInside);
    return b;
}

void LoadedTitleView::show() {
    const CGFloat w = bounds().width(), h = bounds().height();
    iconLeft_ = std::make_shared<UIImageView>(UIImage::imageNamed("icon_user.png"));
    // Centres the icon vertically: a height of 44 gives y = (44 - 21) / 2 = 11.5.
    iconLeft_->setFrame(CGRectMake(0, (h - kIconHeight) / 2, kIconWidth, kIconHeight));
    addSubview(iconLeft_);

    // The name takes what the icon and a 21-point strip on the right leave over. At width 200 it
    // spans 17 to 179, and the 12-point arrow starts at 188.
    titleBtn_ = makeButton(CGRectMake(kIconWidth, 0, w - kIconWidth - 21, h), &LoadedTitleView::pullDownAction);
    titleBtn_->setShowsTouchWhenHighlighted(true);
    titleBtn_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    titleBtn_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    // Uses whatever setTitle or changeTitle stored earlier; setTitle called after this point does
    // not reach the button.
    titleBtn_->setTitle(title_, UIControlStateNormal);
    addSubview(titleBtn_);

    btnRight_ = makeButton(CGRectMake(w - kArrowWidth, (h - kArrowHeight) / 2, kArrowWidth, kArrowHeight),
                           &LoadedTitleView::pullDownAction);
    btnRight_->setBackgroundImage(UIImage::imageNamed("icon_down.png"), UIControlStateNormal);
    addSubview(btnRight_);
}

void LoadedTitleView::buildPullDownView() {
    pullDownView_ = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    pullDownView_->setBackgroundColor(UIColor::clearColor());

    // A tap anywhere outside the panel closes the menu.
    pullDownView_->addSubview(makeButton(pullDownView_->bounds(), &LoadedTitleView::bgBtnAction));

    auto panel = std::make_shared<UIView>(CGRectMake(78, 64, 163, 110));
    panel->setBackgroundColor(UIColor::clearColor());
    panel->addSubview(std::make_shared<UIImageView>(UIImage::imageNamed("bg_userPulldown.png")));
    // The last subview is the picture just added, now stretched to the panel's size.
    panel->subviews().back()->setFrame(panel->bounds());
    struct Entry {
        CGFloat y;
        const char* title;
        void (LoadedTitleView::*action)(UIControl*);
    };
    // Rows are 30 high but start 26 and 27 apart, so neighbours overlap by 4 and 3 points; there
    // the entry added later lies on top.
    const Entry entries[] = {
        {16, "个人中心", &LoadedTitleView::infoBtnAction},
        {42, "我的帖子", &LoadedTitleView::postBtnAction},
        {69, "我的收藏帖", &LoadedTitleView::favBtnAction},
    };
    for (const auto& e : entries) {
        auto b = makeButton(CGRectMake(0, e.y, 163, 30), e.action);
        b->setShowsTouchWhenHighlighted(true);
        b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
        b->setTitle(e.title, UIControlStateNormal);
        panel->addSubview(b);
    }
    pullDownView_->addSubview(panel);
}

// Whether the menu is open is read from its superview, not from a separate flag. The delegate is
// told after each toggle attempt, even when no window was found; closing through the background or
// an entry does not report.
void LoadedTitleView::pullDownAction(UIControl* sender) {
    auto owner = delegate();
    if (!pullDownView_) buildPullDownView();
    if (pullDownView_->superview()) {
        pullDownView_->removeFromSuperview();
    } else if (owner) {
        // The window is used instead of this view so that the menu can cover the whole screen and
        // catch taps outside the title.
        if (auto window = owner->view()->window()) window->addSubview(pullDownView_);
    }
    if (auto d = std::dynamic_pointer_cast<LoadedTitleViewDelegate>(owner)) d->pullDownBtnAction(sender);
}

// Without a screen, an owner or a navigation controller nothing is pushed, but the menu still
// closes.
void LoadedTitleView::open(const std::shared_ptr<UIViewController>& screen) {
    auto owner = delegate();
    if (screen && owner) {
        if (auto nav = owner->navigationController()) nav->pushViewController(screen, true);
    }
    removeMenu();
}

void LoadedTitleView::infoBtnAction(UIControl* sender) {
    (void)sender;
    open(ScreenRegistry::shared().make(kUserCenterScreen));
}

void LoadedTitleView::postBtnAction(UIControl* sender) {
    (void)sender;
    // Shares its screen name with favBtnAction; the argument alone selects which list is shown.
    open(ScreenRegistry::shared().make(kUserFavScreen, "thread"));
}

void LoadedTitleView::favBtnAction(UIControl* sender) {
    (void)sender;
    open(ScreenRegistry::shared().make(kUserFavScreen, "favThread"));
}

void LoadedTitleView::bgBtnAction(UIControl* sender) {
    (void)sender;
    removeMenu();
}

void LoadedTitleView::removeMenu() {
    // Only detaches the menu. The object is kept, so the next pull-down need not rebuild it.
    if (pullDownView_) pullDownView_->removeFromSuperview();
}

// Before show only the text is stored, and show picks it up. Afterwards the button shrinks to its
// text and is centred, and the icon and arrow move beside it.
void LoadedTitleView::changeTitle(const std::optional<std::string>& title) {
    if (!title) return;
    title_ = *title;
    if (!titleBtn_) return;
    titleBtn_->setTitle(title_, UIControlStateNormal);
    titleBtn_->sizeToFit();
    titleBtn_->setCenter(CGPointMake(bounds().width() / 2, bounds().height() / 2));
    // In a view 200 wide, a button 60 wide starts at 70. The icon then goes to 70 - 17 - 3 = 50
    // and the arrow to 70 + 60 + 5 = 135.
    const CGRect t = titleBtn_->frame();
    if (iconLeft_) {
        CGRect f = iconLeft_->frame();
        f.origin.x = t.origin.x - f.width() - 3;
        iconLeft_->setFrame(f);
    }
    if (btnRight_) {
        CGRect f = btnRight_->frame();
        f.origin.x = t.origin.x + t.width() + 5;
        btnRight_->setFrame(f);
    }
}
