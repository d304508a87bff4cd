#pragma once

#include "Classes/Utils/CustomSegment.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableDelegate.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

class Forum;
class SndBoardTableController;
class UIButton;

// The page of one board: a segmented bar over one list. A board with child boards shows its threads, its child
// boards and its pinned threads; any other board its threads, pinned, digest and newest threads. The compose
// button writes a new thread in the board.
class SndBoardViewController : public UIViewController, public CustomSegmentDelegate, public ZBTableDelegate {
public:
    // init: the tab bar hides while the page is pushed.
    SndBoardViewController();
    ~SndBoardViewController() override;
    std::string className() const override { return "SndBoardViewController"; }

    // The page of `forum`, ready to push.
    static std::shared_ptr<SndBoardViewController> createWithForum(const std::shared_ptr<Forum>& forum);
    // The page of the board a thread belongs to (the thread's fid, fname and hasChild).
    static std::shared_ptr<SndBoardViewController> createForBoard(const std::string& fid, const std::string& name,
                                                                  bool hasChild);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    void backBtnAction(UIControl* sender);
    void writeBtnAction(UIControl* sender);

    void didSelectedSegmentAtIndex(int index) override;
    void tableRefreshWillStart() override;
    void tableMoreWillStart() override;
    void tableLoadDone(bool success, const NetworkData& data) override;

    // The list kind of a segment (empty outside the bar).
    static std::string kindForSegment(bool hasChild, int index);

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    const std::shared_ptr<CustomSegment>& sndBoardSegment() const { return sndBoardSegment_; }
    const std::shared_ptr<SndBoardTableController>& sndBoardTableCtrl() const { return sndBoardTableCtrl_; }
    const std::string& sndBoardType() const { return sndBoardType_; }
    void setSndBoardType(const std::string& t) { sndBoardType_ = t; }
    const std::shared_ptr<Forum>& selectedForum() const { return selectedForum_; }
    void setSelectedForum(const std::shared_ptr<Forum>& f) { selectedForum_ = f; }
    const std::shared_ptr<UIButton>& writeBtn() const { return writeBtn_; }

private:
    std::shared_ptr<CustomSegment> sndBoardSegment_;
    std::shared_ptr<SndBoardTableController> sndBoardTableCtrl_;
    std::string sndBoardType_;
    std::shared_ptr<Forum> selectedForum_;
    std::shared_ptr<UIButton> writeBtn_;
    int addedPostToken_ = 0;
};
