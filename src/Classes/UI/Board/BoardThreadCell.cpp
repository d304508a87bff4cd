/*
 * Fills a thread row's labels from its Thread bean. The labels arrive one by one through
 * setOutlet(), and reloadContent() skips those that were not connected.
 */
#include "Classes/UI/Board/BoardThreadCell.h"

#include "Classes/Beans/Thread.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/UILabel.h"

void BoardThreadCell::registerNibClass() {
    if (!NibLoader::isClassRegistered("BoardThreadCell"))
        NibLoader::registerViewClass<BoardThreadCell>("BoardThreadCell");
}

// Null when the row has no bean or its bean is not a Thread.
std::shared_ptr<Thread> BoardThreadCell::aThread() const {
    return std::dynamic_pointer_cast<Thread>(tablebean());
}

void BoardThreadCell::reloadContent(const std::shared_ptr<ZBTableBean>& bean) {
    // Runs first because aThread() below reads the bean back from the base class instead of using
    // the argument.
    ZBTableCell::reloadContent(bean);
    auto t = aThread();
    if (!t) return;
    if (subjectLb_) subjectLb_->setText(ZBUtil::flattenHTML(t->subject()));
    if (messageLb_) messageLb_->setText(ZBUtil::flattenHTML(t->message()));
    if (authorLb_)
        authorLb_->setText(t->author() + "  " + ZBUtil::timeSinceDate(tarvel::text::doubleValue(t->dateline())));
    if (viewNumLb_) viewNumLb_->setText("查看:" + t->view_num());
    if (replyNumLb_) replyNumLb_->setText("回复:" + t->reply_num());
}

bool BoardThreadCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    // A value that is not a label leaves the slot null and reports false, as an unknown name does.
    auto label = [&](std::shared_ptr<UILabel>& slot) {
        return (slot = std::dynamic_pointer_cast<UILabel>(value)) != nullptr;
    };
    if (name == "subjectLb") return label(subjectLb_);
    if (name == "messageLb") return label(messageLb_);
    if (name == "authorLb") return label(authorLb_);
    if (name == "viewNumLb") return label(viewNumLb_);
    if (name == "replyNumLb") return label(replyNumLb_);
    return false;
}
