/*
 * Reads a member's profile from the server's JSON and prints it again under the bean's own names.
 * Several keys are renamed on the way in, such as "credits" to point_ and "oltime" to
 * online_time_. The printed form is for display only: it hides the session key, so a session
 * cannot be restored from it.
 */
#include "Classes/Beans/User.h"

#include "Classes/Beans/BeanFields.h"
#include "Platform/Foundation/Log.h"

using nlohmann::ordered_json;

std::shared_ptr<User> User::initWithDict(const ordered_json& dict) {
    using namespace beanfields;
    auto u = std::make_shared<User>();
    u->uid_ = text(dict, "uid");
    u->username_ = text(dict, "username");
    u->nickname_ = text(dict, "nickname");
    u->gender_ = text(dict, "gender");
    u->regdate_ = text(dict, "regdate");
    u->lastpostId_ = text(dict, "lastpost");
    u->post_num_ = text(dict, "posts");
    u->online_time_ = text(dict, "oltime");
    u->point_ = text(dict, "credits");
    u->email_ = text(dict, "email");
    u->birthday_ = text(dict, "bday");
    u->bio_ = text(dict, "bio");
    u->avatar_url_ = text(dict, "avatar");
    u->area_ = text(dict, "area");
    // Arrives as "session_key" and is kept in full here; only toJSON replaces it.
    u->sessionid_ = text(dict, "session_key");
    u->groupid_ = text(dict, "groupid");
    u->favthread_num_ = text(dict, "favthreads");
    u->favforum_num_ = text(dict, "favforums");
    u->msg_num_ = text(dict, "msgs");
    u->power_ = text(dict, "power");
    // Only the forum's own "1" marks a member who registered from the phone; "true" or 0/1 flags do not.
    const auto* mobile = find(dict, "ismobile");
    // The type test has to come first, because get_ref throws when the value is not a string. A
    // missing key, the number 1 and the boolean true all give false.
    u->regFromMobile_ = mobile && mobile->is_string() && mobile->get_ref<const std::string&>() == "1";
    return u;
}

ordered_json User::toJSON() const {
    ordered_json j = ordered_json::object();
    j["uid"] = uid_;
    j["username"] = username_;
    j["nickname"] = nickname_;
    j["gender"] = gender_;
    j["regdate"] = regdate_;
    j["lastpostId"] = lastpostId_;
    j["post_num"] = post_num_;
    j["online_time"] = online_time_;
    j["point"] = point_;
    j["email"] = email_;
    j["birthday"] = birthday_;
    j["bio"] = bio_;
    j["avatar_url"] = avatar_url_;
    j["area"] = area_;
    // The session key is a secret: printed forms only tell whether there is one.
    j["sessionid"] = sessionid_.empty() ? std::string() : std::string(tarvel::log::kMask);
    // From here on the values are printed as they are; a new secret field would need the same
    // masking as the session key.
    j["groupid"] = groupid_;
    j["favthread_num"] = favthread_num_;
    j["favforum_num"] = favforum_num_;
    j["msg_num"] = msg_num_;
    j["power"] = power_;
    j["regFromMobile"] = regFromMobile_;
    return j;
}
