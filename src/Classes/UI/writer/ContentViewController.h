#pragma once

#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

class UIButton;
class UIImageView;

// Told by a guide page that its enter button was pressed.
class ContentViewControllerDelegate {
public:
    virtual ~ContentViewControllerDelegate() = default;
    virtual void pressEnterNextViewBtn() = 0;
};

// One page of the guide: a full-page picture. Its enter button exists in the file but is hidden on every page.
class ContentViewController : public UIViewController {
public:
    // initWithPageNumber: (the interface file "ContentViewController").
    explicit ContentViewController(unsigned pageNumber);
    std::string className() const override { return "ContentViewController"; }

    void viewDidLoad() override;
    void viewDidUnload() override;
    void enterNextViewBtnAction();

    const std::shared_ptr<UIImageView>& contentImgView() const { return contentImgView_; }
    void setContentImgView(const std::shared_ptr<UIImageView>& v) { contentImgView_ = v; }
    const std::shared_ptr<UIButton>& enterNextViewBtn() const { return enterNextViewBtn_; }
    void setEnterNextViewBtn(const std::shared_ptr<UIButton>& b) { enterNextViewBtn_ = b; }
    // The guide, held weakly: the guide owns its pages, not the other way round.
    std::shared_ptr<ContentViewControllerDelegate> c_delegate() const { return c_delegate_.lock(); }
    void setC_delegate(const std::shared_ptr<ContentViewControllerDelegate>& d) { c_delegate_ = d; }
    unsigned pageNumber() const { return pageNumber_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    std::shared_ptr<UIImageView> contentImgView_;
    std::shared_ptr<UIButton> enterNextViewBtn_;
    std::weak_ptr<ContentViewControllerDelegate> c_delegate_;
    unsigned pageNumber_ = 0;
};
