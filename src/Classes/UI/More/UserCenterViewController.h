#pragma once

#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

class Post;

// A member's profile. For now it only shows whose profile it is (the post's author it was opened from).
class UserCenterViewController : public UIViewController {
public:
    UserCenterViewController();
    std::string className() const override { return "UserCenterViewController"; }

    void viewDidLoad() override;

    int whichComeHere() const { return whichComeHere_; }
    void setWhichComeHere(int which) { whichComeHere_ = which; }
    const std::shared_ptr<Post>& paraPost() const { return paraPost_; }
    void setParaPost(const std::shared_ptr<Post>& post) { paraPost_ = post; }

private:
    int whichComeHere_ = 0;
    std::shared_ptr<Post> paraPost_;
};
