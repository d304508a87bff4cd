#pragma once

#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

class Forum;
class SndBoardTableController;
class UIButton;

// The page of a child board: its threads, with the compose button for a new thread in it.
class ChildBoardViewController : public UIViewController {
public:
    ChildBoardViewController();
    ~ChildBoardViewController() override;
    std::string className() const override { return "ChildBoardViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    void backBtnAction(UIControl* sender);
    void writeBtnAction(UIControl* sender);

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    const std::shared_ptr<SndBoardTableController>& sndBoardTableCtrl() const { return sndBoardTableCtrl_; }
    const std::shared_ptr<Forum>& selectedForum() const { return selectedForum_; }
    void setSelectedForum(const std::shared_ptr<Forum>& f) { selectedForum_ = f; }
    const std::shared_ptr<UIButton>& writeBtn() const { return writeBtn_; }

private:
    std::shared_ptr<SndBoardTableController> sndBoardTableCtrl_;
    std::shared_ptr<Forum> selectedForum_;
    std::shared_ptr<UIButton> writeBtn_;
    int addedPostToken_ = 0;
};
