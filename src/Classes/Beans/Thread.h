/*
 * Declares the thread record shared by several kinds of row, with plain accessors over privately
 * held fields. The readers fill a new object and hand it out by shared pointer, so a change made
 * through one holder is seen by the others. Setters store their value and nothing else: they
 * neither recount the height nor update related fields, which is left to the caller.
 */
#pragma once

#include "Classes/Beans/BeanFields.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableBean.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

// A thread summary: a row of every thread list, a home slide, a poll row, the current activity.
class Thread : public ZBTableBean {
public:
    // A thread made this way has empty texts, false flags and mode 0, so counting its height gives
    // 80.
    Thread() = default;
    // Reads the forum's JSON object; a missing key (or a value that is no object at all) leaves the field empty.
    static std::shared_ptr<Thread> initWithDict(const nlohmann::ordered_json& dict);
    // The same from a reply element's fields, as the reply reader meets them.
    static std::shared_ptr<Thread> initWithDict(beanfields::ElementFields& fields);
    nlohmann::ordered_json toJSON() const override;
    // The row height in the list (Post and Talk also leave their laid-out views in the list's view cache).
    void countHeight() override;

    // The text getters return references into the object; copy the string if it must outlive the
    // thread or the next call of its setter.
    const std::string& tid() const { return tid_; }
    void setTid(std::string v) { tid_ = std::move(v); }
    const std::string& subject() const { return subject_; }
    void setSubject(std::string v) { subject_ = std::move(v); }
    const std::string& dateline() const { return dateline_; }
    void setDateline(std::string v) { dateline_ = std::move(v); }
    const std::string& view_num() const { return view_num_; }
    void setView_num(std::string v) { view_num_ = std::move(v); }
    const std::string& reply_num() const { return reply_num_; }
    // Stores the text as given: the extra one for the starter's post is added only while reading a
    // reply, so a caller passes the full post count.
    void setReply_num(std::string v) { reply_num_ = std::move(v); }
    const std::string& author() const { return author_; }
    void setAuthor(std::string v) { author_ = std::move(v); }
    const std::string& authorid() const { return authorid_; }
    void setAuthorid(std::string v) { authorid_ = std::move(v); }
    const std::string& imgurl() const { return imgurl_; }
    // Going from empty to non-empty raises a mode 0 row from 80 to 90, but only at the next
    // countHeight.
    void setImgurl(std::string v) { imgurl_ = std::move(v); }
    bool isDigest() const { return isDigest_; }
    void setIsDigest(bool v) { isDigest_ = v; }
    bool isHighlight() const { return isHighlight_; }
    void setIsHighlight(bool v) { isHighlight_ = v; }
    bool isFav() const { return isFav_; }
    void setIsFav(bool v) { isFav_ = v; }
    const std::string& message() const { return message_; }
    void setMessage(std::string v) { message_ = std::move(v); }
    uint32_t mode() const { return mode_; }
    // Set this before countHeight, which chooses the height by it; changing it later leaves the
    // old height in place.
    void setMode(uint32_t v) { mode_ = v; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string v) { tag_ = std::move(v); }
    const std::string& vote_num() const { return vote_num_; }
    void setVote_num(std::string v) { vote_num_ = std::move(v); }
    const std::string& status() const { return status_; }
    void setStatus(std::string v) { status_ = std::move(v); }
    bool ismult() const { return ismult_; }
    void setIsmult(bool v) { ismult_ = v; }
    const std::vector<nlohmann::ordered_json>& options() const { return options_; }
    // Replaces the whole list without looking at "isvote", so isVoted_ must be set separately when
    // the choice changes.
    void setOptions(std::vector<nlohmann::ordered_json> v) { options_ = std::move(v); }
    bool favLoaded() const { return favLoaded_; }
    void setFavLoaded(bool v) { favLoaded_ = v; }
    bool isVoted() const { return isVoted_; }
    void setIsVoted(bool v) { isVoted_ = v; }
    const std::string& power() const { return power_; }
    void setPower(std::string v) { power_ = std::move(v); }
    const std::string& fname() const { return fname_; }
    void setFname(std::string v) { fname_ = std::move(v); }
    const std::string& fid() const { return fid_; }
    void setFid(std::string v) { fid_ = std::move(v); }
    bool hasChild() const { return hasChild_; }
    void setHasChild(bool v) { hasChild_ = v; }
    const std::string& url() const { return url_; }
    void setUrl(std::string v) { url_ = std::move(v); }

private:
    // Defined in Thread.cpp, where both initWithDict overloads instantiate it; a new kind of
    // dictionary needs its overload there too.
    template <class Dict> static std::shared_ptr<Thread> read(Dict& dict);
    std::string tid_;
    std::string subject_;
    std::string dateline_;
    std::string view_num_;
    // Number of posts as decimal text, the starter's included when it was read from a reply.
    std::string reply_num_;
    std::string author_;
    std::string authorid_;
    std::string imgurl_;
    bool isDigest_ = false;
    bool isHighlight_ = false;
    bool isFav_ = false;
    std::string message_;
    // Not filled by the readers: whoever builds the list chooses it. The height rule knows 0 and
    // 2.
    uint32_t mode_ = 0;
    std::string tag_;
    std::string vote_num_;
    std::string status_;
    bool ismult_ = false;
    // The poll options as the JSON objects they arrived as, with their keys unchanged; toJSON
    // writes them back the same way.
    std::vector<nlohmann::ordered_json> options_;
    // Also not filled by the readers, so it stays false on a new thread even when the reply
    // carried "isfav".
    bool favLoaded_ = false;
    // Derived while reading, from the options rather than from a key of its own.
    bool isVoted_ = false;
    std::string power_;
    std::string fname_;
    std::string fid_;
    bool hasChild_ = false;
    std::string url_;
};

using ThreadPtr = std::shared_ptr<Thread>;
