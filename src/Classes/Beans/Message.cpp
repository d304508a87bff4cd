/*
 * Maps an inbox conversation between the server's key names and the bean's own. The two sets
 * differ, "avatar" and "msgs" going in and "avatar_url" and "msg_num" coming out, so toJSON output
 * fed back into initWithDict would lose those two fields.
 */
#include "Classes/Beans/Message.h"

#include "Classes/Beans/BeanFields.h"

using nlohmann::ordered_json;

std::shared_ptr<Message> Message::initWithDict(const ordered_json& dict) {
    using namespace beanfields;
    auto m = std::make_shared<Message>();
    m->uid_ = text(dict, "uid");
    m->avatar_url_ = text(dict, "avatar");
    m->nickname_ = text(dict, "nickname");
    m->username_ = text(dict, "username");
    m->msg_num_ = text(dict, "msgs");
    m->lastmessage_ = text(dict, "lastmessage");
    m->lasttime_ = text(dict, "lasttime");
    return m;
}

ordered_json Message::toJSON() const {
    ordered_json j = ordered_json::object();
    j["uid"] = uid_;
    j["avatar_url"] = avatar_url_;
    j["nickname"] = nickname_;
    j["username"] = username_;
    j["msg_num"] = msg_num_;
    j["lastmessage"] = lastmessage_;
    j["lasttime"] = lasttime_;
    return j;
}

void Message::countHeight() {
    setHeight(80);
}
