#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Platform/UI/NibLoader.h"

#include <memory>
#include <string>

class Message;
class UILabel;
class ZBFadeImageView;

// The conversation row: the partner's picture and name, the last message and its age. 80 points high.
class MessageCell : public ZBTableCell, public NibConnectable {
public:
    std::string className() const override { return "MessageCell"; }

    // Fills the row from a Message; any other bean is logged and leaves the row empty.
    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override;
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    // Asks the image manager for a member's picture on behalf of a row's picture view (the view waits under the
    // picture's key; a picture already in memory or on disk is shown at once). Shared by the message rows.
    static void fetchAvatar(const std::shared_ptr<ZBFadeImageView>& view, const std::string& url);

    const std::shared_ptr<ZBFadeImageView>& avatar() const { return avatar_; }
    const std::shared_ptr<UILabel>& name() const { return name_; }
    const std::shared_ptr<UILabel>& message() const { return message_; }
    const std::shared_ptr<UILabel>& time() const { return time_; }
    const std::shared_ptr<Message>& msg() const { return msg_; }

private:
    std::shared_ptr<ZBFadeImageView> avatar_;
    std::shared_ptr<UILabel> name_, message_, time_;
    std::shared_ptr<Message> msg_;
};
