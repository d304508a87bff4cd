#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableBean.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

// One conversation of the inbox.
class Message : public ZBTableBean {
public:
    Message() = default;
    // Reads the forum's JSON object; a missing key (or a value that is no object at all) leaves the field empty.
    static std::shared_ptr<Message> initWithDict(const nlohmann::ordered_json& dict);
    nlohmann::ordered_json toJSON() const override;
    // The row height in the list (Post and Talk also leave their laid-out views in the list's view cache).
    void countHeight() override;

    const std::string& uid() const { return uid_; }
    void setUid(std::string v) { uid_ = std::move(v); }
    const std::string& avatar_url() const { return avatar_url_; }
    void setAvatar_url(std::string v) { avatar_url_ = std::move(v); }
    const std::string& nickname() const { return nickname_; }
    void setNickname(std::string v) { nickname_ = std::move(v); }
    const std::string& username() const { return username_; }
    void setUsername(std::string v) { username_ = std::move(v); }
    const std::string& msg_num() const { return msg_num_; }
    void setMsg_num(std::string v) { msg_num_ = std::move(v); }
    const std::string& lastmessage() const { return lastmessage_; }
    void setLastmessage(std::string v) { lastmessage_ = std::move(v); }
    const std::string& lasttime() const { return lasttime_; }
    void setLasttime(std::string v) { lasttime_ = std::move(v); }

private:
    std::string uid_;
    std::string avatar_url_;
    std::string nickname_;
    std::string username_;
    std::string msg_num_;
    std::string lastmessage_;
    std::string lasttime_;
};

using MessagePtr = std::shared_ptr<Message>;
