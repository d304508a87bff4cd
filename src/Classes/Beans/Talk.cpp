/*
 * Turns a private message from the forum's JSON into a list row, writes it out as JSON and
 * measures its height. Measuring lays the text out in a rich view and leaves that view in the
 * list's cache under the row index, so height and view come from the same pass. A record of what
 * was measured lets a later check tell whether that pass still holds.
 */
#include "Classes/Beans/Talk.h"

#include "Classes/Beans/BeanFields.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/Utils/Post/TRRichView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include <algorithm>

using nlohmann::ordered_json;

std::shared_ptr<Talk> Talk::initWithDict(const ordered_json& dict) {
    using namespace beanfields;
    auto t = std::make_shared<Talk>();
    t->avatar_url_ = text(dict, "avatar");
    // The conversation shows the sender's user name in the nickname slot.
    t->nickname_ = text(dict, "username");
    t->setMessage(text(dict, "message"));
    t->dateline_ = text(dict, "dateline");
    t->isnew_ = flag(dict, "new");
    t->uid_ = text(dict, "uid");
    t->pmid_ = text(dict, "pmid");
    return t;
}

// The keys follow the field names, not the forum's: "nickname" here is "username" in initWithDict.
ordered_json Talk::toJSON() const {
    ordered_json j = ordered_json::object();
    j["uid"] = uid_;
    j["avatar_url"] = avatar_url_;
    j["nickname"] = nickname_;
    j["message"] = message_;
    j["dateline"] = dateline_;
    j["isnew"] = isnew_;
    j["pmid"] = pmid_;
    return j;
}

// Without a cache it returns before touching the height or the record, so both keep their earlier
// values.
void Talk::countHeight() {
    auto cache = ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(cacheKey(), kZBTableViewCacheType);
    if (!cache) {
        tarvel::log::error("failed to get cache dict!<Talk pmid=" + pmid_ + " idx=" + std::to_string(idx()) + ">");
        return;
    }
    // The width is held between 50 and 160: text 20 wide gets 50, text 300 wide gets 160.
    const CGFloat width = std::clamp<CGFloat>(sizeWithFont(message_, UIFont::systemFontOfSize(15)).width, 50, 160);
    auto view = std::make_shared<TRRichView>(CGRectMake(80, 32, width, 30));
    view->parseContentString(message_);
    view->resizeHeight();
    // A view at y 32 that is 40 high gives 32 + 40 + 5 + 10 = 87.
    setHeight(static_cast<float>(view->frame().origin.y + view->frame().size.height + 5 + 10));
    (*cache)[std::to_string(idx())] = view;
    measuredInputs_ = measureInputs();
    measuredCacheKey_ = cacheKey();
    measuredIdx_ = idx();
}

size_t Talk::measureInputs() const {
    if (!messageHash_) messageHash_ = std::hash<std::string>()(message_);
    // The font size is mixed in so that changing the setting makes measured rows stale, even with
    // the same text.
    return *messageHash_ * 31 + std::hash<double>()(double(gPostFontSize));
}

bool Talk::heightIsCurrent() const {
    // An index of -1 means never measured; the text is hashed only once list and index match.
    if (measuredIdx_ < 0 || measuredCacheKey_ != cacheKey() || measuredIdx_ != idx() ||
        measuredInputs_ != measureInputs())
        return false;
    // The height alone is not enough: the laid-out view must still be in the cache.
    auto cache = ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(cacheKey(), kZBTableViewCacheType);
    return cache && cache->count(std::to_string(idx()));
}
