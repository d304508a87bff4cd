#include "Classes/Beans/Talk.h"

#include "Classes/Beans/BeanFields.h"

using nlohmann::ordered_json;

std::shared_ptr<Talk> Talk::initWithDict(const ordered_json& dict) {
    using namespace beanfields;
    auto t = std::make_shared<Talk>();
    t->avatar_url_ = text(dict, "avatar");
    // The conversation shows the sender's user name in the nickname slot.
    t->nickname_ = text(dict, "username");
    t->message_ = text(dict, "message");
    t->dateline_ = text(dict, "dateline");
    t->isnew_ = flag(dict, "new");
    t->uid_ = text(dict, "uid");
    t->pmid_ = text(dict, "pmid");
    return t;
}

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
