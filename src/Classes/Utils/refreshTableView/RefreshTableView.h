#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UITableView.h"

#include <memory>
#include <string>

class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UILabel;

class RefreshTableViewDelegate {
public:
    virtual ~RefreshTableViewDelegate() = default;
    virtual void pullDownRefresh() = 0;
    virtual void pullUpRefresh() = 0;
    virtual void pressButtonToRefresh() = 0;
};

// A table that draws its own pull-down header and, as chosen, a pull-up footer or a "more" button below the
// rows, and asks its delegate to load. The owner forwards the scroll view's dragging events to the methods of
// the same names and calls endLoadingSuccessed once the load it was asked for has finished. The delegate is
// not owned (it is usually the owner of the table).
class RefreshTableView : public UITableView {
public:
    // 0 pull-down, 1 pull-up, 2 the more button.
    enum DragType { PullDown = 0, PullUp = 1, MoreButton = 2 };
    static constexpr CGFloat kThreshold = 52;
    static constexpr CGFloat kPullViewHeight = 312;
    static constexpr double kInsetDuration = 0.3;

    explicit RefreshTableView(const CGRect& frame = CGRectZero, UITableViewStyle style = UITableViewStylePlain);
    ~RefreshTableView() override;
    std::string className() const override { return "RefreshTableView"; }

    // Sets the texts and adds the header; type 0 no pull-up, 1 pull-up footer, 2 the more button.
    void initRefreshTitleWithType(int type);
    void addPullToRefreshHeader();
    void addPullToRefreshFooter();
    void addButtonToRefreshFooter();

    // Reloads, then fits the pull-up footer to the content: gone while the content is shorter than the table.
    void reloadData();

    void scrollViewWillBeginDragging(UIScrollView* scrollView);
    void scrollViewDidScroll(UIScrollView* scrollView);
    void scrollViewDidEndDragging(UIScrollView* scrollView, bool willDecelerate);
    void moreButtonAction();
    void refresh();
    void endLoadingSuccessed(bool success);
    void stopLoadingComplete(bool finished);

    std::shared_ptr<RefreshTableViewDelegate> refreshDelegate() const { return refreshDelegate_.lock(); }
    void setRefreshDelegate(const std::shared_ptr<RefreshTableViewDelegate>& d) { refreshDelegate_ = d; }
    UIImagePtr moreButtonImage() const { return moreButtonImage_; }
    void setMoreButtonImage(const UIImagePtr& image) { moreButtonImage_ = image; }

    const std::shared_ptr<UIView>& refreshHeaderView() const { return headerView_; }
    const std::shared_ptr<UILabel>& refreshHeaderLabel() const { return headerLabel_; }
    const std::shared_ptr<UILabel>& refreshHeaderTimeLabel() const { return headerTimeLabel_; }
    const std::shared_ptr<UIImageView>& refreshHeaderArrow() const { return headerArrow_; }
    const std::shared_ptr<UIActivityIndicatorView>& refreshHeaderSpinner() const { return headerSpinner_; }
    const std::shared_ptr<UIView>& refreshFooterView() const { return footerView_; }
    const std::shared_ptr<UILabel>& refreshFooterLabel() const { return footerLabel_; }
    const std::shared_ptr<UILabel>& refreshFooterTimeLabel() const { return footerTimeLabel_; }
    const std::shared_ptr<UIImageView>& refreshFooterArrow() const { return footerArrow_; }
    const std::shared_ptr<UIActivityIndicatorView>& refreshFooterSpinner() const { return footerSpinner_; }
    const std::shared_ptr<UIActivityIndicatorView>& refreshButtonSpinner() const { return buttonSpinner_; }
    const std::shared_ptr<UIButton>& moreButton() const { return moreButton_; }

    const std::string& textPull() const { return textPull_; }
    const std::string& textUp() const { return textUp_; }
    const std::string& textRelease() const { return textRelease_; }
    const std::string& textLoading() const { return textLoading_; }

    int dragType() const { return dragType_; }
    bool isRefreshDragging() const { return isDragging_; }
    bool isLoading() const { return isLoading_; }
    bool pullUpEnable() const { return pullUpEnable_; }
    void setPullUpEnable(bool e) { pullUpEnable_ = e; }
    // Whether the pull-up footer is in the table now.
    bool footerAttached() const;

private:
    CGFloat pullUpEdge() const;
    static void turnArrow(const std::shared_ptr<UIImageView>& arrow, CGFloat angle);

    std::weak_ptr<RefreshTableViewDelegate> refreshDelegate_;
    std::shared_ptr<UIView> headerView_, footerView_;
    std::shared_ptr<UILabel> headerLabel_, headerTimeLabel_, footerLabel_, footerTimeLabel_;
    std::shared_ptr<UIImageView> headerArrow_, footerArrow_;
    std::shared_ptr<UIActivityIndicatorView> headerSpinner_, footerSpinner_, buttonSpinner_;
    std::shared_ptr<UIButton> moreButton_;
    UIImagePtr moreButtonImage_;
    std::string textPull_, textUp_, textRelease_, textLoading_;
    int dragType_ = PullDown;
    bool isDragging_ = false;
    bool isLoading_ = false;
    bool pullUpEnable_ = false;
};
