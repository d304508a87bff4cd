#pragma once

#include "Platform/UI/UIViewController.h"

#include <string>

// Sharing a thread to the microblogs. For now it shows the text that would be shared.
class ShareThreadViewController : public UIViewController {
public:
    ShareThreadViewController();
    std::string className() const override { return "ShareThreadViewController"; }

    void viewDidLoad() override;

    const std::string& shareContent() const { return shareContent_; }
    void setShareContent(const std::string& text) { shareContent_ = text; }
    const std::string& shareImgUrl() const { return shareImgUrl_; }
    void setShareImgUrl(const std::string& url) { shareImgUrl_ = url; }

private:
    std::string shareContent_;
    std::string shareImgUrl_;
};
