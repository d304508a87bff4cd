/*
 * Fills one post row from its bean and passes taps on its buttons to the delegate. reloadContent
 * does the filling: it takes the quote and body views, already laid out, from the cache dictionary
 * named by the bean's cacheKey, so that dictionary must exist before a row is filled. The nib
 * loader connects views through setOutlet and buttons through actionNamed, whose actions end in
 * clicked or clickedAvatarBtn. Post and delegate are held weakly, so a tap does nothing once
 * either is gone.
 */
#include "Classes/Utils/Post/PostCell.h"

#include "Classes/Beans/Post.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

PostCell::PostCell() = default;

PostCell::~PostCell() = default;

void PostCell::registerNibClass() {
    if (!NibLoader::isClassRegistered("PostCell")) NibLoader::registerViewClass<PostCell>("PostCell");
    ZBFadeImageView::registerNibClass();
}

// Each outlet is cast to its field's own type. A value of another type leaves the field null and
// returns false, which is why reloadContent tests every view before using it.
bool PostCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    auto as = [&value](auto& field) {
        field = std::dynamic_pointer_cast<typename std::decay_t<decltype(field)>::element_type>(value);
        return field != nullptr;
    };
    if (name == "avatar") return as(avatar_);
    if (name == "username") return as(username_);
    if (name == "time") return as(time_);
    if (name == "position") return as(position_);
    if (name == "onlyLZ") return as(onlyLZ_);
    if (name == "replyBtn") return as(replyBtn_);
    if (name == "quoteBtn") return as(quoteBtn_);
    if (name == "bg") return as(bg_);
    if (name == "quoteLabel") return as(quoteLabel_);
    if (name == "quoteLeftIcon") return as(quoteLeftIcon_);
    if (name == "quoteRightIcon") return as(quoteRightIcon_);
    if (name == "sepline") return as(sepline_);
    if (name == "avatarBtn") return as(avatarBtn_);
    // Kept weakly, so the row does not own its delegate; the result only tells whether the object
    // has the right interface.
    if (name == "delg") {
        auto d = std::dynamic_pointer_cast<PostCellDelegate>(value);
        delg_ = d;
        return d != nullptr;
    }
    return false;
}

UIControl::Action PostCell::actionNamed(const std::string& name) {
    // The row is made afresh for every row shown; its buttons must not keep it alive.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    if (name == "clicked:")
        return [weak](UIControl* sender, UIEvent*) {
            if (auto self = std::static_pointer_cast<PostCell>(weak.lock())) self->clicked(sender);
        };
    if (name == "clickedAvatarBtn:")
        return [weak](UIControl* sender, UIEvent*) {
            if (auto self = std::static_pointer_cast<PostCell>(weak.lock())) self->clickedAvatarBtn(sender);
        };
    return nullptr;
}

// Starter-only mode wins over the number, so every row then reads "楼主". Otherwise "1", "2" and "3"
// have names of their own and "4" gives "4楼".
std::string PostCell::floorText(const std::string& position, bool lzMode) {
    if (lzMode) return "楼主";
    const int floor = tarvel::text::intValue(position);
    if (floor == 1) return "楼主";
    if (floor == 2) return "沙发";
    if (floor == 3) return "板凳";
    return position + "楼";
}

void PostCell::reloadContent(const std::shared_ptr<ZBTableBean>& bean) {
    ZBTableCell::reloadContent(bean);
    auto post = std::dynamic_pointer_cast<Post>(bean);
    if (!post) return;
    auto cache =
        ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(post->cacheKey(), kZBTableViewCacheType);
    // Without the dictionary there is nothing laid out to show. Leaving before post_ is set also
    // keeps the buttons of such a row without effect.
    if (!cache) {
        tarvel::log::error("failed to get cache dict!<PostCell pid=" + post->pid() + ">");
        return;
    }
    post_ = post;

    if (avatar_ && !post->avatar_url().empty()) {
        const CGSize size = avatar_->frame().size;
        auto option = ZBImageOption::init();
        option->setKey(ZBUtil::hashString(post->avatar_url()));
        option->setUrl(post->avatar_url());
        option->setCompress(true);
        // Twice the view's size in each direction: a 40 by 40 avatar asks for 80 by 80.
        option->setCompressSize(CGSize{size.width * 2, size.height * 2});
        option->setReleaseAutomatically(true);
        option->setCropType(1);
        option->setDelegate(avatar_);
        // The view carries the same key as the request, set before the fetch, so the two already
        // match when the manager is asked.
        avatar_->setKey(option->key());
        // An image returned at once is shown here; otherwise the view stays as it is, having been
        // named as the request's delegate.
        if (auto image = ZBImageManager::sharedInstance()->fetchImage(option)) {
            avatar_->setImage(image);
            avatar_->setLoadFinished(true);
        }
    }

    if (username_) username_->setText(post->author());
    if (time_) time_->setText(ZBUtil::timeSinceDate(tarvel::text::doubleValue(post->dateline())));

    const bool firstFloor = tarvel::text::intValue(post->position()) == 1;
    // The switch stays on the first floor only. Its title changes just in starter-only mode, where
    // tapping it leads back to all posts; otherwise the interface file's title remains.
    if (onlyLZ_) {
        if (!firstFloor)
            onlyLZ_->removeFromSuperview();
        else if (gLzMode)
            onlyLZ_->setTitle(kShowAllTitle, UIControlStateNormal);
    }
    if (position_) position_->setText(floorText(post->position(), gLzMode));

    if (post->quote().empty()) {
        if (quoteLeftIcon_) quoteLeftIcon_->removeFromSuperview();
        if (quoteRightIcon_) quoteRightIcon_->removeFromSuperview();
        if (sepline_) sepline_->removeFromSuperview();
    } else if (auto it = cache->find("q" + post->pid()); it != cache->end() && it->second) {
        auto quoteView = it->second;
        contentView()->addSubview(quoteView);
        if (sepline_) {
            const CGRect q = quoteView->frame();
            CGRect s = sepline_->frame();
            // The line sits 4 points below the quote: a quote at y 40 and 60 high puts it at 104.
            s.origin.y = q.origin.y + q.size.height + 4;
            sepline_->setFrame(s);
        }
    }
    if (auto it = cache->find(post->pid()); it != cache->end() && it->second) contentView()->addSubview(it->second);

    if (bg_) {
        if (auto image = ZBCacheManager::sharedInstance().getObjectAs<UIImage>("bg_post_cell", 0)) bg_->setImage(image);
        CGRect f = bg_->frame();
        // Leaves 8 points free under the background: a 200-point row with the background at y 5
        // gives it a height of 187.
        f.size.height = post->height() - f.origin.y - 8;
        bg_->setFrame(f);
    }
}

void PostCell::clicked(UIControl* sender) {
    auto d = delg();
    auto p = post();
    if (!d || !p) return;
    // The sender is told apart by identity, so one action serves three buttons; any other sender
    // is ignored.
    if (sender == onlyLZ_.get())
        d->onlyLZClicked(p);
    else if (sender == replyBtn_.get())
        d->replyClicked(p);
    else if (sender == quoteBtn_.get())
        d->quoteClicked(p);
}

void PostCell::clickedAvatarBtn(UIControl*) {
    auto d = delg();
    auto p = post();
    // The tag is the row index that PostTableController sets in cellForRowAtIndexPath.
    if (d && p) d->avatarbtnClicked(p, tag());
}
