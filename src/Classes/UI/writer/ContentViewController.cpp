/*
 * Shows one page of the guide and passes a press of its enter button to the guide through a weak
 * delegate. The guide sets the picture once the view has been loaded and its outlets are
 * connected.
 */
#include "Classes/UI/writer/ContentViewController.h"

#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"

ContentViewController::ContentViewController(unsigned pageNumber)
    : UIViewController("ContentViewController"), pageNumber_(pageNumber) {}

bool ContentViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    // The assignment is also the test: a value of another type leaves the outlet null and returns
    // false.
    if (name == "contentImgView") return (contentImgView_ = std::dynamic_pointer_cast<UIImageView>(value)) != nullptr;
    if (name == "enterNextViewBtn") return (enterNextViewBtn_ = std::dynamic_pointer_cast<UIButton>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

UIControl::Action ContentViewController::actionNamed(const std::string& name) {
    if (name == "enterNextViewBtnAction:") return [this](UIControl*, UIEvent*) { enterNextViewBtnAction(); };
    return nullptr;
}

void ContentViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (enterNextViewBtn_) enterNextViewBtn_->setHidden(true);
}

void ContentViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    contentImgView_.reset();
    enterNextViewBtn_.reset();
}

void ContentViewController::enterNextViewBtnAction() {
    // The locked pointer keeps the guide alive for the length of the call, and a guide already
    // gone is skipped.
    if (auto guide = c_delegate()) guide->pressEnterNextViewBtn();
}
