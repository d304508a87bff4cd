#pragma once

#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

// The picture browser of a thread, opened from a tapped picture in a post: it knows the thread and the picture
// to start at. For now a titled screen holding both.
class PostImageController : public UIViewController {
public:
    static constexpr const char* kTitle = "主题图片";

    PostImageController();
    ~PostImageController() override;
    std::string className() const override { return "PostImageController"; }
    static std::shared_ptr<PostImageController> create();

    void viewDidLoad() override;

    const std::string& tid() const { return tid_; }
    void setTid(std::string tid) { tid_ = std::move(tid); }
    const std::string& startPicAddress() const { return startPicAddress_; }
    void setStartPicAddress(std::string address) { startPicAddress_ = std::move(address); }

private:
    std::string tid_;
    std::string startPicAddress_;
};
