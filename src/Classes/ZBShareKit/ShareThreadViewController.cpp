#include "Classes/ZBShareKit/ShareThreadViewController.h"

#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"

ShareThreadViewController::ShareThreadViewController() {
    setHidesBottomBarWhenPushed(true);
}

void ShareThreadViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle("分享");
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(10, 20, v->bounds().size.width - 20, 120));
    label->setIdentifier("shareContent");
    label->setNumberOfLines(0);
    label->setText(shareContent_);
    label->setFont(UIFont::systemFontOfSize(15));
    v->addSubview(label);
}
