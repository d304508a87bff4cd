#pragma once

#include "Classes/Beans/BeanFields.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableBean.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One post of a thread.
class Post : public ZBTableBean {
public:
    Post() = default;
    // Reads the forum's JSON object; a missing key (or a value that is no object at all) leaves the field empty.
    static std::shared_ptr<Post> initWithDict(const nlohmann::ordered_json& dict);
    // The same from a reply element's fields, as the reply reader meets them.
    static std::shared_ptr<Post> initWithDict(beanfields::ElementFields& fields);
    nlohmann::ordered_json toJSON() const override;
    // The row height in the list (Post and Talk also leave their laid-out views in the list's view cache).
    void countHeight() override;
    bool heightIsCurrent() const override;

    const std::string& tid() const { return tid_; }
    void setTid(std::string v) {
        tid_ = std::move(v);
        textsHash_.reset();
    }
    const std::string& pid() const { return pid_; }
    void setPid(std::string v) { pid_ = std::move(v); }
    const std::string& subject() const { return subject_; }
    void setSubject(std::string v) { subject_ = std::move(v); }
    const std::string& message() const { return message_; }
    void setMessage(std::string v) {
        message_ = std::move(v);
        textsHash_.reset();
    }
    const std::string& reply_num() const { return reply_num_; }
    void setReply_num(std::string v) { reply_num_ = std::move(v); }
    bool isFirst() const { return isFirst_; }
    void setIsFirst(bool v) { isFirst_ = v; }
    const std::string& position() const { return position_; }
    void setPosition(std::string v) { position_ = std::move(v); }
    const std::string& author() const { return author_; }
    void setAuthor(std::string v) { author_ = std::move(v); }
    const std::string& authorid() const { return authorid_; }
    void setAuthorid(std::string v) { authorid_ = std::move(v); }
    const std::string& avatar_url() const { return avatar_url_; }
    void setAvatar_url(std::string v) { avatar_url_ = std::move(v); }
    const std::string& dateline() const { return dateline_; }
    void setDateline(std::string v) { dateline_ = std::move(v); }
    const std::string& quote() const { return quote_; }
    void setQuote(std::string v) {
        quote_ = std::move(v);
        textsHash_.reset();
    }
    const std::string& total() const { return total_; }
    void setTotal(std::string v) { total_ = std::move(v); }

private:
    // What the last countHeight measured: a digest of its inputs and the list it measured for. The texts' hash is
    // kept until one of them is set again, so a list asking every row whether it is current hashes no text.
    size_t measureInputs() const;
    mutable std::optional<size_t> textsHash_;
    size_t measuredInputs_ = 0;
    std::string measuredCacheKey_;
    int measuredIdx_ = -1;
    std::string tid_;
    std::string pid_;
    std::string subject_;
    std::string message_;
    std::string reply_num_;
    bool isFirst_ = false;
    std::string position_;
    std::string author_;
    std::string authorid_;
    std::string avatar_url_;
    std::string dateline_;
    std::string quote_;
    std::string total_;
};

using PostPtr = std::shared_ptr<Post>;
