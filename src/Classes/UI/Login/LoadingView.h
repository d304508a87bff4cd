#pragma once

#include "Platform/UI/UIView.h"

#include <memory>
#include <string>

// Told when the start-up view is done, so the application can show what comes next.
class LoadingViewDelegate {
public:
    virtual ~LoadingViewDelegate() = default;
    virtual void finishedLoading() = 0;
};

// The view shown while the client starts: the launch picture, then finishedLoading after a fixed wait.
class LoadingView : public UIView {
public:
    static constexpr double kShowSeconds = 3;

    explicit LoadingView(const CGRect& frame);
    ~LoadingView() override;
    std::string className() const override { return "LoadingView"; }

    std::shared_ptr<LoadingViewDelegate> delg() const { return delg_.lock(); }
    // Not kept alive; setting it starts the wait.
    void setDelg(const std::shared_ptr<LoadingViewDelegate>& delg);

private:
    std::weak_ptr<LoadingViewDelegate> delg_;
    bool started_ = false;
};
