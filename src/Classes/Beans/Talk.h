#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableBean.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One private message of a conversation.
class Talk : public ZBTableBean {
public:
    Talk() = default;
    // Reads the forum's JSON object; a missing key (or a value that is no object at all) leaves the field empty.
    static std::shared_ptr<Talk> initWithDict(const nlohmann::ordered_json& dict);
    nlohmann::ordered_json toJSON() const override;
    // The row height in the list (Post and Talk also leave their laid-out views in the list's view cache).
    void countHeight() override;
    bool heightIsCurrent() const override;

    const std::string& uid() const { return uid_; }
    void setUid(std::string v) { uid_ = std::move(v); }
    const std::string& avatar_url() const { return avatar_url_; }
    void setAvatar_url(std::string v) { avatar_url_ = std::move(v); }
    const std::string& nickname() const { return nickname_; }
    void setNickname(std::string v) { nickname_ = std::move(v); }
    const std::string& message() const { return message_; }
    void setMessage(std::string v) {
        message_ = std::move(v);
        messageHash_.reset();
    }
    const std::string& dateline() const { return dateline_; }
    void setDateline(std::string v) { dateline_ = std::move(v); }
    bool isnew() const { return isnew_; }
    void setIsnew(bool v) { isnew_ = v; }
    const std::string& pmid() const { return pmid_; }
    void setPmid(std::string v) { pmid_ = std::move(v); }

private:
    // What the last countHeight measured: a digest of its inputs and the list it measured for (the text's hash is
    // kept until the text is set again).
    size_t measureInputs() const;
    mutable std::optional<size_t> messageHash_;
    size_t measuredInputs_ = 0;
    std::string measuredCacheKey_;
    int measuredIdx_ = -1;
    std::string uid_;
    std::string avatar_url_;
    std::string nickname_;
    std::string message_;
    std::string dateline_;
    bool isnew_ = false;
    std::string pmid_;
};

using TalkPtr = std::shared_ptr<Talk>;
