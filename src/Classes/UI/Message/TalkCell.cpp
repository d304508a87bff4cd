/*
 * Fills a chat row from a Talk bean, taking the message view that was laid out beforehand from the
 * view cache instead of building it. The bubble is sized around that view, and its side and
 * picture depend on whether the logged-in member wrote the message. Avatar, time and row height
 * are set even when no view was found.
 */
#include "Classes/UI/Message/TalkCell.h"

#include "Classes/Beans/Talk.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/UI/Message/MessageCell.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

namespace {

constexpr unsigned kSkinPictureType = 0;

UIImagePtr skinPicture(const char* key) {
    return ZBCacheManager::sharedInstance().getObjectAs<UIImage>(key, kSkinPictureType);
}

} // namespace

void TalkCell::reloadContent(const std::shared_ptr<ZBTableBean>& bean) {
    auto talk = std::dynamic_pointer_cast<Talk>(bean);
    if (!talk) {
        // A conversation row handed to the bubble row (a reply that landed after the list switched): empty.
        tarvel::log::error("TalkCell: not a message row");
        return;
    }
    ZBTableCell::reloadContent(bean);

    // The lookup has two steps: cacheKey finds the view cache, and the row's idx, as text, finds
    // the view in it. A miss at either step is logged and leaves content null.
    auto cache =
        ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(talk->cacheKey(), kZBTableViewCacheType);
    std::shared_ptr<UIView> content;
    if (!cache) {
        tarvel::log::error("failed to get cache dict!<TalkCell pmid=" + talk->pmid() + ">");
    } else if (auto it = cache->find(std::to_string(talk->idx())); it != cache->end()) {
        content = it->second;
    } else {
        tarvel::log::error("TalkCell: no laid-out message for row " + std::to_string(talk->idx()));
    }

    if (content && bg_) {
        const CGRect c = content->frame();
        CGRect bubble = bg_->frame();
        bubble.size = CGSize{c.size.width + 40, c.size.height + 15};
        // With nobody logged in, or with a message without a uid, the row is treated as somebody
        // else's.
        const bool own = gLoginUser && !talk->uid().empty() && talk->uid() == gLoginUser->uid();
        if (own) {
            bg_->setImage(skinPicture("bg_msg_white"));
        } else {
            if (avatar_) {
                CGRect a = avatar_->frame();
                a.origin.x = kPartnerAvatarX;
                avatar_->setFrame(a);
            }
            // The right edge is fixed and the left one follows from the width. Content 100 wide
            // gives a bubble of 140, which starts at 260 - 140 = 120; the content then starts at
            // 135, leaving 15 on its left and 25 on its right.
            bubble.origin.x = kPartnerBubbleRight - bubble.size.width;
            content->setFrame(CGRectMake(bubble.origin.x + 15, c.origin.y, c.size.width, c.size.height));
            bg_->setImage(skinPicture("bg_msg_blue"));
        }
        bg_->setFrame(bubble);
        // The content goes into back_ beside the bubble, not into the bubble, so its frame uses
        // the same coordinates as bg_.
        if (back_) back_->addSubview(content);
        content_ = content;
        setBackgroundView(nullptr);
    }

    MessageCell::fetchAvatar(avatar_, talk->avatar_url());
    if (time_) time_->setText(ZBUtil::timeSinceDate(tarvel::text::doubleValue(talk->dateline())));
    if (back_) {
        CGRect b = back_->frame();
        // The height comes from the bean, so the container matches the height measured for this
        // message.
        b.size.height = talk->height();
        back_->setFrame(b);
    }
}

bool TalkCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "avatar")
        avatar_ = std::dynamic_pointer_cast<ZBFadeImageView>(value);
    else if (name == "bg")
        bg_ = std::dynamic_pointer_cast<UIImageView>(value);
    else if (name == "time")
        time_ = std::dynamic_pointer_cast<UILabel>(value);
    else if (name == "back")
        back_ = std::dynamic_pointer_cast<UIView>(value);
    else
        return false;
    return true;
}
