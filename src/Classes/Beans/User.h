/*
 * Holds a member's profile as text, with one flag for how the member registered. Objects come
 * filled from initWithDict or empty from the default constructor, and the setters then replace
 * single fields without touching related ones. The session key sits beside the public fields: its
 * getter returns the real value while toJSON shows a mask.
 */
#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableBean.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

// A member's profile; for the logged-in member also the session.
class User : public ZBTableBean {
public:
    User() = default;
    // Reads the forum's JSON object; a missing key (or a value that is no object at all) leaves the field empty.
    static std::shared_ptr<User> initWithDict(const nlohmann::ordered_json& dict);
    // Never use the result to store or resend a login, as the session key in it is masked.
    nlohmann::ordered_json toJSON() const override;

    const std::string& uid() const { return uid_; }
    void setUid(std::string v) { uid_ = std::move(v); }
    const std::string& username() const { return username_; }
    void setUsername(std::string v) { username_ = std::move(v); }
    const std::string& nickname() const { return nickname_; }
    void setNickname(std::string v) { nickname_ = std::move(v); }
    const std::string& gender() const { return gender_; }
    void setGender(std::string v) { gender_ = std::move(v); }
    const std::string& regdate() const { return regdate_; }
    void setRegdate(std::string v) { regdate_ = std::move(v); }
    const std::string& lastpostId() const { return lastpostId_; }
    void setLastpostId(std::string v) { lastpostId_ = std::move(v); }
    const std::string& post_num() const { return post_num_; }
    void setPost_num(std::string v) { post_num_ = std::move(v); }
    const std::string& online_time() const { return online_time_; }
    void setOnline_time(std::string v) { online_time_ = std::move(v); }
    const std::string& point() const { return point_; }
    void setPoint(std::string v) { point_ = std::move(v); }
    const std::string& email() const { return email_; }
    void setEmail(std::string v) { email_ = std::move(v); }
    const std::string& birthday() const { return birthday_; }
    void setBirthday(std::string v) { birthday_ = std::move(v); }
    const std::string& bio() const { return bio_; }
    void setBio(std::string v) { bio_ = std::move(v); }
    const std::string& avatar_url() const { return avatar_url_; }
    void setAvatar_url(std::string v) { avatar_url_ = std::move(v); }
    const std::string& area() const { return area_; }
    void setArea(std::string v) { area_ = std::move(v); }
    // Returns the key itself, not the mask, so keep the result out of logs.
    const std::string& sessionid() const { return sessionid_; }
    // An empty string stands for no session, and toJSON then prints an empty value instead of the
    // mask.
    void setSessionid(std::string v) { sessionid_ = std::move(v); }
    const std::string& groupid() const { return groupid_; }
    void setGroupid(std::string v) { groupid_ = std::move(v); }
    const std::string& favthread_num() const { return favthread_num_; }
    void setFavthread_num(std::string v) { favthread_num_ = std::move(v); }
    const std::string& favforum_num() const { return favforum_num_; }
    void setFavforum_num(std::string v) { favforum_num_ = std::move(v); }
    const std::string& msg_num() const { return msg_num_; }
    void setMsg_num(std::string v) { msg_num_ = std::move(v); }
    const std::string& power() const { return power_; }
    void setPower(std::string v) { power_ = std::move(v); }
    bool regFromMobile() const { return regFromMobile_; }
    // Sets the flag directly, without the strict check made when reading JSON.
    void setRegFromMobile(bool v) { regFromMobile_ = v; }

private:
    std::string uid_;
    std::string username_;
    std::string nickname_;
    std::string gender_;
    std::string regdate_;
    // Filled from the server's "lastpost" key.
    std::string lastpostId_;
    // Counts are kept as the server's text. Convert them before comparing or adding: as strings,
    // "10" sorts before "9".
    std::string post_num_;
    std::string online_time_;
    // Filled from "credits" and printed as "point".
    std::string point_;
    std::string email_;
    std::string birthday_;
    std::string bio_;
    std::string avatar_url_;
    std::string area_;
    // The only field that toJSON does not print as stored.
    std::string sessionid_;
    std::string groupid_;
    std::string favthread_num_;
    std::string favforum_num_;
    std::string msg_num_;
    std::string power_;
    // False unless the server sent the string "1", so false also covers an absent value.
    bool regFromMobile_ = false;
};

using UserPtr = std::shared_ptr<User>;
