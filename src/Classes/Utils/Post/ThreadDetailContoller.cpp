/*
 * Shows the thread's subject in a bold centred label whose text is read once, while the view
 * loads, so a thread set later leaves the label unchanged.
 */
#include "Classes/Utils/Post/ThreadDetailContoller.h"

#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIView.h"

ThreadDetailContoller::ThreadDetailContoller() {
    setTitle(kTitle);
}

void ThreadDetailContoller::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(10, 20, v->bounds().size.width - 20, 30));
    label->setText(thread_ && !thread_->subject().empty() ? thread_->subject() : std::string(kTitle));
    label->setFont(UIFont::boldSystemFontOfSize(16));
    label->setTextAlignment(NSTextAlignmentCenter);
    v->addSubview(label);
}

void ThreadDetailContoller::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Set on each appearance rather than once at load, so the global follows the navigation
    // controller this screen is in at that time.
    gCurrentNaviController = navigationController();
}
