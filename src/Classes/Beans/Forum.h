#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableBean.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

// A board of the forum.
class Forum : public ZBTableBean {
public:
    Forum() = default;
    // Reads the forum's JSON object; a missing key (or a value that is no object at all) leaves the field empty.
    static std::shared_ptr<Forum> initWithDict(const nlohmann::ordered_json& dict);
    nlohmann::ordered_json toJSON() const override;
    // The row height in the list (Post and Talk also leave their laid-out views in the list's view cache).
    void countHeight() override;

    const std::string& fid() const { return fid_; }
    void setFid(std::string v) { fid_ = std::move(v); }
    const std::string& name() const { return name_; }
    void setName(std::string v) { name_ = std::move(v); }
    const std::string& thread_num() const { return thread_num_; }
    void setThread_num(std::string v) { thread_num_ = std::move(v); }
    const std::string& post_num() const { return post_num_; }
    void setPost_num(std::string v) { post_num_ = std::move(v); }
    const std::string& post_num_today() const { return post_num_today_; }
    void setPost_num_today(std::string v) { post_num_today_ = std::move(v); }
    bool isrecomm() const { return isrecomm_; }
    void setIsrecomm(bool v) { isrecomm_ = v; }
    bool isfav() const { return isfav_; }
    void setIsfav(bool v) { isfav_ = v; }
    bool hasChild() const { return hasChild_; }
    void setHasChild(bool v) { hasChild_ = v; }
    const std::vector<nlohmann::ordered_json>& tags() const { return tags_; }
    void setTags(std::vector<nlohmann::ordered_json> v) { tags_ = std::move(v); }

private:
    std::string fid_;
    std::string name_;
    std::string thread_num_;
    std::string post_num_;
    std::string post_num_today_;
    bool isrecomm_ = false;
    bool isfav_ = false;
    bool hasChild_ = false;
    std::vector<nlohmann::ordered_json> tags_;
};

using ForumPtr = std::shared_ptr<Forum>;
