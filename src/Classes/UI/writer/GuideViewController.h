#pragma once

#include "Platform/UI/UIViewController.h"

#include <functional>
#include <string>

// The first-start guide: shown once, then hands over to the main view.
class GuideViewController : public UIViewController {
public:
    GuideViewController() = default;
    std::string className() const override { return "GuideViewController"; }

    int showType() const { return showType_; }
    void setShowType(int type) { showType_ = type; }
    // Called once when the guide is left (the application shows its main view).
    void setFinished(std::function<void()> finished) { finished_ = std::move(finished); }

    void viewDidLoad() override;
    void finish();

private:
    int showType_ = 0;
    std::function<void()> finished_;
};
