/*
 * Builds a Post from either kind of dictionary, writes it out as JSON and measures its list row.
 * countHeight() lays out the quote and the body, leaves both views in the table's view cache and
 * records what the height depended on. heightIsCurrent() compares that record with the present
 * state, which tells whether the layout has to be repeated.
 */
#include "Classes/Beans/Post.h"

#include "Classes/Beans/BeanFields.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/Utils/Post/TRRichView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"

using nlohmann::ordered_json;

namespace {
// One reading for both kinds of dictionary: a JSON object, or a reply element's fields.
template <class Dict> std::shared_ptr<Post> postOf(Dict& dict) {
    using beanfields::field;
    using beanfields::flag;
    auto p = std::make_shared<Post>();
    p->setTid(field(dict, "tid"));
    p->setPid(field(dict, "pid"));
    p->setSubject(field(dict, "subject"));
    p->setMessage(field(dict, "message"));
    std::string total = field(dict, "total");
    // One reading of "total" fills two fields, so the move into the second has to come last.
    p->setReply_num(total);
    p->setIsFirst(flag(dict, "first"));
    p->setPosition(field(dict, "position"));
    p->setAuthor(field(dict, "author"));
    p->setAuthorid(field(dict, "authorid"));
    p->setAvatar_url(field(dict, "avatar"));
    p->setDateline(field(dict, "dateline"));
    p->setQuote(field(dict, "quote"));
    p->setTotal(std::move(total));
    return p;
}
} // namespace

std::shared_ptr<Post> Post::initWithDict(const ordered_json& dict) {
    return postOf(dict);
}

std::shared_ptr<Post> Post::initWithDict(beanfields::ElementFields& fields) {
    return postOf(fields);
}

// The keys differ from those initWithDict() reads: "isFirst" and "avatar_url" here, "first" and
// "avatar" there.
ordered_json Post::toJSON() const {
    ordered_json j = ordered_json::object();
    j["tid"] = tid_;
    j["pid"] = pid_;
    j["subject"] = subject_;
    j["message"] = message_;
    j["reply_num"] = reply_num_;
    j["isFirst"] = isFirst_;
    j["position"] = position_;
    j["author"] = author_;
    j["authorid"] = authorid_;
    j["avatar_url"] = avatar_url_;
    j["dateline"] = dateline_;
    j["quote"] = quote_;
    j["total"] = total_;
    return j;
}

void Post::countHeight() {
    auto cache = ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(cacheKey(), kZBTableViewCacheType);
    // Without a cache the height and the measurement record keep their earlier values.
    if (!cache) {
        tarvel::log::error("failed to get cache dict!<Post pid=" + pid_ + ">");
        return;
    }
    CGFloat offset = 0;
    if (!quote_.empty()) {
        auto quoteView = std::make_shared<TRRichView>(CGRectMake(40, 74, 240, 30));
        auto attr = ZBTextAttribute::init();
        attr->setFont(UIFont::systemFontOfSize(gPostFontSize));
        attr->setColor(UIColor::darkGrayColor());
        quoteView->putStringAutoChangeLine(quote_, attr, false, 0, "");
        quoteView->resizeHeight();
        offset = quoteView->frame().size.height + 10;
        (*cache)["q" + pid_] = quoteView;
    }
    // A quote laid out 50 high gives an offset of 60, so the body starts at 132; a body 100 high
    // then makes the row 132 + 100 + 46 = 278. Without a quote the body starts at 72.
    auto body = std::make_shared<TRRichView>(CGRectMake(20, 72 + offset, 280, 30));
    body->setTid(tid_);
    body->parseContentString(message_);
    body->resizeHeight();
    (*cache)[pid_] = body;
    setHeight(static_cast<float>(body->frame().origin.y + body->frame().size.height + 46));
    measuredInputs_ = measureInputs();
    measuredCacheKey_ = cacheKey();
    measuredIdx_ = idx();
}

// The text hash is computed once and relies on textsHash_ being emptied when message_, quote_ or
// tid_ changes. The font size is hashed on every call, so a new setting shows at once.
size_t Post::measureInputs() const {
    // The body and quote widths are fixed; the font size is the reader's setting.
    if (!textsHash_) {
        const size_t h = std::hash<std::string>()(message_) * 31 + std::hash<std::string>()(quote_);
        textsHash_ = h * 31 + std::hash<std::string>()(tid_);
    }
    return *textsHash_ * 31 + std::hash<double>()(double(gPostFontSize));
}

bool Post::heightIsCurrent() const {
    // A negative measuredIdx_ counts as not measured. The hash comparison comes last, after the
    // cheaper tests.
    if (measuredIdx_ < 0 || measuredCacheKey_ != cacheKey() || measuredIdx_ != idx() ||
        measuredInputs_ != measureInputs())
        return false;
    // A matching record isn't enough: the views must still be in the cache, the quote's only if
    // there is a quote.
    auto cache = ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(cacheKey(), kZBTableViewCacheType);
    return cache && cache->count(pid_) && (quote_.empty() || cache->count("q" + pid_));
}
