#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Platform/UI/NibLoader.h"

#include <memory>
#include <string>

class Thread;
class UIImageView;
class UILabel;
class ZBFadeImageView;

// The thread row of every thread list: subject, summary, author with the relative time, the view and reply
// counts laid out from the right edge, a digest mark, and a thumbnail or, for a thread without a picture, a bullet.
// Each row is a fresh cell from the interface file "FocusCell", so every move starts from the file's frames.
class FocusCell : public ZBTableCell, public NibConnectable {
public:
    static constexpr const char* kNibName = "FocusCell";
    // How far the subject and summary move left (and widen) when the row has no thumbnail, and the digest shift.
    static constexpr CGFloat kTextX = 20;
    static constexpr CGFloat kNoThumbWiden = 80;
    static constexpr CGFloat kDigestShift = 30;

    FocusCell() = default;
    std::string className() const override { return "FocusCell"; }
    // Lets interface files name the class (and the picture view it uses); idempotent.
    static void registerNibClass();

    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override;

    const std::shared_ptr<ZBFadeImageView>& cellImage() const { return cellImage_; }
    const std::shared_ptr<UIImageView>& iconImage() const { return iconImage_; }
    const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<UIImageView>& iconReply() const { return iconReply_; }
    const std::shared_ptr<UILabel>& viewNumLb() const { return viewNumLb_; }
    const std::shared_ptr<UILabel>& replyNumLb() const { return replyNumLb_; }
    const std::shared_ptr<UILabel>& perfectLb() const { return perfectLb_; }
    const std::shared_ptr<UILabel>& subjectLb() const { return subjectLb_; }
    const std::shared_ptr<UILabel>& messageLb() const { return messageLb_; }
    const std::shared_ptr<UILabel>& authorLb() const { return authorLb_; }
    const std::shared_ptr<UILabel>& pubtimeLb() const { return pubtimeLb_; }
    const std::shared_ptr<Thread>& aThread() const { return aThread_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    void layoutCounts();
    // "author | time" in the author label's width: a name too long for it is cut with "…", the time never.
    void fitAuthorLine(const std::string& author, const std::string& when);

    std::shared_ptr<ZBFadeImageView> cellImage_;
    std::shared_ptr<UIImageView> iconImage_, iconView_, iconReply_;
    std::shared_ptr<UILabel> viewNumLb_, replyNumLb_, perfectLb_, subjectLb_, messageLb_, authorLb_, pubtimeLb_;
    std::shared_ptr<Thread> aThread_;
};
