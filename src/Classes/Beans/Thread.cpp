/*
 * Builds thread summaries from either a JSON object or a reply element's fields, writes them out
 * as JSON and picks their row height. Both public readers pass through one template, so the two
 * sources fill the fields by the same rules. The display mode is not part of the input, so it has
 * to be set before the height is counted if the row is not of mode 0.
 */
#include "Classes/Beans/Thread.h"

#include "Classes/Beans/BeanFields.h"
#include "Platform/Foundation/TextUtil.h"

#include <climits>

using nlohmann::ordered_json;

// One reading for both kinds of dictionary: a JSON object, or a reply element's fields.
template <class Dict> std::shared_ptr<Thread> Thread::read(Dict& dict) {
    using namespace beanfields;
    // mode_ and favLoaded_ are not read below and keep their defaults, 0 and false.
    auto t = std::make_shared<Thread>();
    t->fid_ = field(dict, "fid");
    t->fname_ = field(dict, "fname");
    t->url_ = field(dict, "url");
    t->hasChild_ = flag(dict, "haschild");
    t->tid_ = field(dict, "tid");
    t->dateline_ = field(dict, "dateline");
    t->view_num_ = field(dict, "views");
    // The server counts replies; the row shows posts, the starter's included.
    const long long replies = tarvel::text::longLongValue(field(dict, "replies"));
    // "12" replies become "13" posts; the largest long long is left as it is, since adding one
    // would overflow.
    t->reply_num_ = std::to_string(replies < LLONG_MAX ? replies + 1 : replies);
    t->authorid_ = field(dict, "authorid");
    t->imgurl_ = field(dict, "attachment");
    t->isDigest_ = flag(dict, "digest");
    t->isHighlight_ = flag(dict, "highlight");
    t->isFav_ = flag(dict, "isfav");
    t->subject_ = field(dict, "subject");
    t->author_ = field(dict, "author");
    t->message_ = field(dict, "message");
    t->tag_ = field(dict, "tag");
    t->vote_num_ = field(dict, "votes");
    t->status_ = field(dict, "status");
    t->options_.reserve(10);
    // A missing "options", or one that is no array, leaves the list empty and the thread not
    // voted.
    if (const auto* options = find(dict, "options"); options && options->is_array()) {
        for (const auto& option : *options) {
            // Entries that are no objects are dropped, so positions in options_ can differ from
            // those in the reply.
            if (!option.is_object()) continue;
            t->options_.push_back(option);
            // One chosen option is enough: with "isvote" values "0", "1", "0" the thread counts as
            // voted.
            if (text(option, "isvote") == "1") t->isVoted_ = true;
        }
    }
    t->ismult_ = flag(dict, "ismult");
    t->power_ = field(dict, "power");
    return t;
}

std::shared_ptr<Thread> Thread::initWithDict(const ordered_json& dict) {
    return read(dict);
}

std::shared_ptr<Thread> Thread::initWithDict(beanfields::ElementFields& fields) {
    return read(fields);
}

// The keys are the bean's own, not the forum's: "reply_num" already includes the starter's post,
// and "view_num" was read from "views".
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

// Mode 0 gives 80, or 90 when there is a picture URL; mode 2 gives 166. For other modes the height
// set earlier stays.
void Thread::countHeight() {
    if (mode_ == 0)
        setHeight(imgurl_.empty() ? 80 : 90);
    else if (mode_ == 2)
        setHeight(166);
}
