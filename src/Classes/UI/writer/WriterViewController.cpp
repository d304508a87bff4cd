#include "Classes/UI/writer/WriterViewController.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/Thread.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"

WriterViewController::WriterViewController(std::string nibName) : UIViewController(std::move(nibName)) {
    setHidesBottomBarWhenPushed(true);
}

void WriterViewController::loadView() {
    // The three interface files come with the composer itself; until then the screen is built here.
    auto v = std::make_shared<UIView>(CGRectMake(0, 0, 320, 416));
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(v);
}

std::string WriterViewController::modeTitle() const {
    if (mode_ == 1) return "回复";
    if (mode_ == 2) return "引用回复";
    return forum_ ? "板块发帖" : "快速发帖";
}

void WriterViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(modeTitle());
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    std::string line;
    if (mode_ == 0 && forum_)
        line = forum_->name() + " > 无分类";
    else if (mode_ != 0)
        line = "回复：" + (thread_ ? thread_->subject() : std::string());
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, v->bounds().size.width - 20, 24));
    label->setIdentifier("titleLabel");
    label->setText(line);
    label->setFont(UIFont::systemFontOfSize(15));
    v->addSubview(label);
}
