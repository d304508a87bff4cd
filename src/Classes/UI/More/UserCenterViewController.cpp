#include "Classes/UI/More/UserCenterViewController.h"

#include "Classes/Beans/Post.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"

UserCenterViewController::UserCenterViewController() {
    setHidesBottomBarWhenPushed(true);
}

void UserCenterViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle("用户资料");
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(10, 20, v->bounds().size.width - 20, 30));
    label->setIdentifier("userName");
    label->setText(paraPost_ ? paraPost_->author() : std::string());
    label->setFont(UIFont::boldSystemFontOfSize(17));
    v->addSubview(label);
}
