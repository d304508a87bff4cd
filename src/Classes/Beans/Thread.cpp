/*
 * Turns the server's thread JSON into a bean, prints it, and picks its row height. Most fields are
 * copied as text or flags; the reply count is shifted by one and the poll options are filtered
 * while looking for the member's own vote. The mode and favLoaded are not read from the JSON and
 * keep their defaults until a setter changes them.
 */
#include "Classes/Beans/Thread.h"

#include "Classes/Beans/BeanFields.h"
#include "Platform/Foundation/TextUtil.h"

#include <climits>

using nlohmann::ordered_json;

std::shared_ptr<Thread> Thread::initWithDict(const ordered_json& dict) {
    using namespace beanfields;
    auto t = std::make_shared<Thread>();
    t->fid_ = text(dict, "fid");
    t->fname_ = text(dict, "fname");
    t->url_ = text(dict, "url");
    t->hasChild_ = flag(dict, "haschild");
    t->tid_ = text(dict, "tid");
    t->dateline_ = text(dict, "dateline");
    t->view_num_ = text(dict, "views");
    // The server counts replies; the row shows posts, the starter's included.
    const long long replies = tarvel::text::longLongValue(text(dict, "replies"));
    // A count of 12 becomes "13". The largest value is kept as it is, since adding one would
    // overflow a signed integer.
    t->reply_num_ = std::to_string(replies < LLONG_MAX ? replies + 1 : replies);
    t->authorid_ = text(dict, "authorid");
    t->imgurl_ = text(dict, "attachment");
    t->isDigest_ = flag(dict, "digest");
    t->isHighlight_ = flag(dict, "highlight");
    t->isFav_ = flag(dict, "isfav");
    t->subject_ = text(dict, "subject");
    t->author_ = text(dict, "author");
    t->message_ = text(dict, "message");
    t->tag_ = text(dict, "tag");
    t->vote_num_ = text(dict, "votes");
    t->status_ = text(dict, "status");
    // Capacity only, not a limit: longer polls still fit.
    t->options_.reserve(10);
    if (const auto* options = find(dict, "options"); options && options->is_array()) {
        for (const auto& option : *options) {
            // Entries that are not objects are dropped, so an index into options_ can differ from
            // the one in the server's array.
            if (!option.is_object()) continue;
            t->options_.push_back(option);
            // One chosen option is enough; later options never clear the flag.
            if (text(option, "isvote") == "1") t->isVoted_ = true;
        }
    }
    t->ismult_ = flag(dict, "ismult");
    t->power_ = text(dict, "power");
    return t;
}

ordered_json Thread::toJSON() const {
    ordered_json j = ordered_json::object();
    j["tid"] = tid_;
    j["subject"] = subject_;
    j["dateline"] = dateline_;
    j["view_num"] = view_num_;
    j["reply_num"] = reply_num_;
    j["author"] = author_;
    j["authorid"] = authorid_;
    j["imgurl"] = imgurl_;
    j["isDigest"] = isDigest_;
    j["isHighlight"] = isHighlight_;
    j["isFav"] = isFav_;
    j["message"] = message_;
    j["mode"] = mode_;
    j["tag"] = tag_;
    j["vote_num"] = vote_num_;
    j["status"] = status_;
    j["ismult"] = ismult_;
    j["options"] = ordered_json(options_);
    j["favLoaded"] = favLoaded_;
    j["isVoted"] = isVoted_;
    j["power"] = power_;
    j["fname"] = fname_;
    j["fid"] = fid_;
    j["hasChild"] = hasChild_;
    j["url"] = url_;
    return j;
}

void Thread::countHeight() {
    // Mode 0 gives 80, or 90 with a picture, and mode 2 gives 166. Other modes leave the height
    // untouched.
    if (mode_ == 0)
        setHeight(imgurl_.empty() ? 80 : 90);
    else if (mode_ == 2)
        setHeight(166);
}
