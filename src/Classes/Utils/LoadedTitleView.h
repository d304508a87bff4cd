#pragma once

#include "Platform/UI/UIView.h"

#include <memory>
#include <optional>
#include <string>

class UIButton;
class UIControl;
class UIImageView;
class UIViewController;

// The owning screen may hear of each toggle of the member menu.
class LoadedTitleViewDelegate {
public:
    virtual ~LoadedTitleViewDelegate() = default;
    virtual void pullDownBtnAction(UIControl* sender) { (void)sender; }
};

// The navigation-bar title while a member is logged in: an icon, the member's name and a down arrow. The name or
// the arrow drops a menu over the whole window whose entries open the member's own centre, threads and favourite
// threads on the owning screen's navigation controller.
class LoadedTitleView : public UIView {
public:
    // The screens the menu opens, by their names in the ScreenRegistry; the lists take their kind as argument.
    static constexpr const char* kUserCenterScreen = "UserCenterViewController";
    static constexpr const char* kUserFavScreen = "UserFavViewcontroller";

    static std::shared_ptr<LoadedTitleView> initWithFrame(const CGRect& frame);
    explicit LoadedTitleView(const CGRect& frame); // use initWithFrame
    ~LoadedTitleView() override;
    std::string className() const override { return "LoadedTitleView"; }

    void show();
    void pullDownAction(UIControl* sender);
    void infoBtnAction(UIControl* sender);
    void postBtnAction(UIControl* sender);
    void favBtnAction(UIControl* sender);
    void bgBtnAction(UIControl* sender);
    // Nil does nothing.
    void changeTitle(const std::optional<std::string>& title);

    // The owning screen (held weakly: it owns this view through its navigation item). When it also is a
    // LoadedTitleViewDelegate it hears of each toggle.
    std::shared_ptr<UIViewController> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIViewController>& owner) { delegate_ = owner; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    const std::shared_ptr<UIView>& pullDownView() const { return pullDownView_; }
    void setPullDownView(const std::shared_ptr<UIView>& v) { pullDownView_ = v; }
    const std::shared_ptr<UIButton>& titleBtn() const { return titleBtn_; }
    void setTitleBtn(const std::shared_ptr<UIButton>& b) { titleBtn_ = b; }
    const std::shared_ptr<UIImageView>& iconLeft() const { return iconLeft_; }
    void setIconLeft(const std::shared_ptr<UIImageView>& v) { iconLeft_ = v; }
    const std::shared_ptr<UIButton>& btnRight() const { return btnRight_; }
    void setBtnRight(const std::shared_ptr<UIButton>& b) { btnRight_ = b; }

private:
    std::shared_ptr<UIButton> makeButton(const CGRect& frame, void (LoadedTitleView::*action)(UIControl*));
    void buildPullDownView();
    void removeMenu();
    void open(const std::shared_ptr<UIViewController>& screen);

    std::weak_ptr<UIViewController> delegate_;
    std::string title_;
    std::shared_ptr<UIView> pullDownView_;
    std::shared_ptr<UIButton> titleBtn_;
    std::shared_ptr<UIImageView> iconLeft_;
    std::shared_ptr<UIButton> btnRight_;
};
