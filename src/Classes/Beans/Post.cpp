#include "Classes/Beans/Post.h"

#include "Classes/Beans/BeanFields.h"

using nlohmann::ordered_json;

std::shared_ptr<Post> Post::initWithDict(const ordered_json& dict) {
    using namespace beanfields;
    auto p = std::make_shared<Post>();
    p->tid_ = text(dict, "tid");
    p->pid_ = text(dict, "pid");
    p->subject_ = text(dict, "subject");
    p->message_ = text(dict, "message");
    p->reply_num_ = text(dict, "total");
    p->isFirst_ = flag(dict, "first");
    p->position_ = text(dict, "position");
    p->author_ = text(dict, "author");
    p->authorid_ = text(dict, "authorid");
    p->avatar_url_ = text(dict, "avatar");
    p->dateline_ = text(dict, "dateline");
    p->quote_ = text(dict, "quote");
    p->total_ = text(dict, "total");
    return p;
}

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
