#pragma once

#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIView.h"

#include <memory>
#include <optional>
#include <string>

class CALayer;
class UILabel;
class UIScrollView;

// What the header and the footer of a paging list share: an arrow, a status line, a last-update line and a
// spinner, and the three states a pull goes through. The twins differ only in their texts, their layout and
// the edge of the content they measure the pull from.
class RefreshTablePullView : public UIView {
public:
    enum State { Pulling = 0, Normal = 1, Loading = 2 };

    // How far past the edge a pull must go to load, and the insets that keep a loading view in sight.
    static constexpr CGFloat kPullThreshold = 65;
    static constexpr double kArrowFlipDuration = 0.18;
    static constexpr double kInsetShowDuration = 0.2;
    static constexpr double kInsetHideDuration = 0.3;

    ~RefreshTablePullView() override;

    State state() const { return state_; }
    virtual void setState(State state);
    virtual void refreshLastUpdatedDate() = 0;
    virtual void refreshScrollViewDidScroll(UIScrollView* scrollView) = 0;
    virtual void refreshScrollViewDidEndDragging(UIScrollView* scrollView) = 0;
    // The load has ended: the insets go back to zero over 0.3 s and the view returns to its normal state.
    void refreshScrollViewDataSourceDidFinishedLoading(UIScrollView* scrollView);
    void resetLabelColor(const UIColorPtr& color, const UIImagePtr& arrowImage, int indicatorStyle);

    const std::shared_ptr<UILabel>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<UILabel>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    const std::shared_ptr<CALayer>& arrowLayer() const { return arrowImage_; }
    const std::shared_ptr<UIActivityIndicatorView>& activityView() const { return activityView_; }

    // The user default the header's last-update line is kept under.
    static constexpr const char* kLastRefreshKey = "RefreshTableView_LastRefresh";
    // "yyyy/MM/dd hh:mm" in local time: the hour on the 12-hour clock, without an AM/PM mark.
    static std::string formatLastUpdated(double secondsSince1970);

    // Where the twins put their pieces, in their own coordinates.
    struct Layout {
        CGRect lastUpdated, status, arrow, spinner;
        UIColorPtr textColor;
        const char* arrowPicture;
    };

protected:
    RefreshTablePullView(const CGRect& frame, const Layout& layout);

    virtual std::string textFor(State state) const = 0;
    // Asked of the delegate; no delegate counts as not loading.
    virtual bool delegateIsLoading() = 0;
    // Animates the content inset and, when asked, the offset too.
    static void animateInset(UIScrollView* scrollView, const UIEdgeInsets& inset, double duration,
                             std::optional<CGPoint> offset = std::nullopt);

private:
    State state_ = Normal;
    std::shared_ptr<UILabel> lastUpdatedLabel_;
    std::shared_ptr<UILabel> statusLabel_;
    std::shared_ptr<CALayer> arrowImage_;
    std::shared_ptr<UIActivityIndicatorView> activityView_;
};
