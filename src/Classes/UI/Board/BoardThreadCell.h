#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Platform/UI/NibLoader.h"

#include <memory>
#include <string>

class Thread;
class UILabel;

// A board's thread row until the common thread row of every thread list takes its place: subject, summary,
// author with the relative time, and the view and reply counts.
class BoardThreadCell : public ZBTableCell, public NibConnectable {
public:
    std::string className() const override { return "BoardThreadCell"; }
    static void registerNibClass();

    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override;
    std::shared_ptr<Thread> aThread() const;

    const std::shared_ptr<UILabel>& subjectLb() const { return subjectLb_; }
    const std::shared_ptr<UILabel>& messageLb() const { return messageLb_; }
    const std::shared_ptr<UILabel>& authorLb() const { return authorLb_; }
    const std::shared_ptr<UILabel>& viewNumLb() const { return viewNumLb_; }
    const std::shared_ptr<UILabel>& replyNumLb() const { return replyNumLb_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    std::shared_ptr<UILabel> subjectLb_, messageLb_, authorLb_, viewNumLb_, replyNumLb_;
};
