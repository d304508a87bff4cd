/*
 * Fills a conversation row from a Message and asks for the partner's picture. reloadContent()
 * checks the bean's type, hands the picture view to fetchAvatar() and sets the labels. The views
 * arrive through setOutlet(), and a row with some of them absent still fills the rest.
 */
#include "Classes/UI/Message/MessageCell.h"

#include "Classes/Beans/Message.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/UILabel.h"

void MessageCell::fetchAvatar(const std::shared_ptr<ZBFadeImageView>& view, const std::string& url) {
    if (!view) return;
    const std::string key = ZBUtil::hashString(url);
    // The view's own key lets its cancel and its end withdraw it from the waiting list.
    view->setKey(key);
    auto option = ZBImageOption::init();
    option->setKey(key);
    option->setUrl(url);
    option->setCompress(true);
    const CGSize size = view->frame().size;
    // Twice the view's size each way: a 45 x 45 view asks for 90 x 90.
    option->setCompressSize(CGSize{size.width * 2, size.height * 2});
    option->setReleaseAutomatically(true);
    option->setCropType(1);
    option->setDelegate(view);
    // Without an image at once the view keeps what it shows; being the option's delegate, it is
    // the one to hear of the picture later.
    if (auto image = ZBImageManager::sharedInstance()->fetchImage(option)) view->setImage(image);
}

void MessageCell::reloadContent(const std::shared_ptr<ZBTableBean>& bean) {
    auto message = std::dynamic_pointer_cast<Message>(bean);
    if (!message) {
        // A row of another list kind (a reply that landed after the list switched): shown empty, never misread.
        tarvel::log::error("MessageCell: not a conversation row");
        return;
    }
    msg_ = message;
    fetchAvatar(avatar_, message->avatar_url());
    if (name_) name_->setText(message->username());
    if (message_) message_->setText(message->lastmessage());
    if (time_) time_->setText(ZBUtil::timeSinceDate(tarvel::text::doubleValue(message->lasttime())));
}

// A known name answers true even when the value has another type and the view stays null, which
// the null tests in reloadContent() allow for.
bool MessageCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "avatar")
        avatar_ = std::dynamic_pointer_cast<ZBFadeImageView>(value);
    else if (name == "name")
        name_ = std::dynamic_pointer_cast<UILabel>(value);
    else if (name == "message")
        message_ = std::dynamic_pointer_cast<UILabel>(value);
    else if (name == "time")
        time_ = std::dynamic_pointer_cast<UILabel>(value);
    else
        return false;
    return true;
}
