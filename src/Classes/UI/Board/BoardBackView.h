#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIView.h"

#include <atomic>
#include <memory>
#include <string>

class BoardBackView;
class Forum;
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UILabel;

// The owner of a group header hears of each tap on it.
class BoardBackViewDelegate {
public:
    virtual ~BoardBackViewDelegate() = default;
    virtual void hitBoardBackView(BoardBackView* view) = 0;
};

// The collapsible header of a board group: background, title, an arrow and a spinner, with a button over all of
// it. The header only reports taps; its owner turns the arrow and runs the spinner.
//
// The delegate is held weakly: the owners keep their headers, and a header keeping its owner would keep the
// screen for ever.
class BoardBackView : public UIView, public NibConnectable {
public:
    BoardBackView() = default;
    explicit BoardBackView(const CGRect& frame) : UIView(frame) {}
    ~BoardBackView() override;
    std::string className() const override { return "BoardBackView"; }

    // Loads a new header from its interface file (nil, and a log line, when the file cannot be loaded).
    static std::shared_ptr<BoardBackView> loadFromNib();
    static void registerNibClass();

    // Keeps the text and shows it.
    void setTitle(const std::string& title);
    const std::string& title() const { return title_; }
    void hitButtonAction(UIControl* sender);

    const std::shared_ptr<UIImageView>& bgImageView() const { return bgImageView_; }
    const std::shared_ptr<UIImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<UILabel>& titleLb() const { return titleLb_; }
    const std::shared_ptr<UIButton>& hitButton() const { return hitButton_; }
    const std::shared_ptr<UIActivityIndicatorView>& loadingAct() const { return loadingAct_; }
    std::shared_ptr<BoardBackViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<BoardBackViewDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<Forum>& backForum() const { return backForum_; }
    void setBackForum(const std::shared_ptr<Forum>& f) { backForum_ = f; }
    bool isUnfold() const { return isUnfold_; }
    void setIsUnfold(bool u) { isUnfold_ = u; }
    const UIImagePtr& bgImage() const { return bgImage_; }
    void setBgImage(const UIImagePtr& i) { bgImage_ = i; }
    const UIImagePtr& iconImage() const { return iconImage_; }
    void setIconImage(const UIImagePtr& i) { iconImage_ = i; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    std::shared_ptr<UIImageView> bgImageView_, iconImageView_;
    std::shared_ptr<UILabel> titleLb_;
    std::shared_ptr<UIButton> hitButton_;
    std::shared_ptr<UIActivityIndicatorView> loadingAct_;
    std::weak_ptr<BoardBackViewDelegate> delegate_;
    std::shared_ptr<Forum> backForum_;
    std::atomic<bool> isUnfold_{false};
    UIImagePtr bgImage_, iconImage_;
    std::string title_;
};

using BoardBackViewPtr = std::shared_ptr<BoardBackView>;
