#pragma once

#include "FormDecoder.h"
#include "Pictures.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace sample_forum {

using Json = nlohmann::ordered_json;

// One api/mobile.php call as the server received it: the query and form fields in order, then the files.
struct ApiCall {
    FieldList params;
    std::vector<FilePart> files;
};

// The forum's state: a copy of the sample data in memory, changed by the members' writes and put back by
// reset(). Every method of the mobile API answers here with the reply text a real forum sends: JSON, or a
// bare result code. Safe to call from the server's worker threads.
class Forum {
public:
    Forum(std::filesystem::path dataDir, std::string apiKey);

    // Reads the data files; `root` ("http://127.0.0.1:PORT/") replaces "{root}" in every text.
    bool load(const std::string& root, std::string& error);
    void reset();

    std::string handle(const ApiCall& call);
    // The statistics upload: the form field "service" holds the envelope.
    std::string handleStatistics(const FieldList& fields);
    Json statisticsRecords();

    Pictures& pictures() { return pictures_; }
    const std::string& apiKey() const { return apiKey_; }

private:
    struct Context;
    using Handler = std::string (Forum::*)(Context&);

    // Reads
    std::string getSlide(Context& c);
    std::string getThreadByType(Context& c);
    std::string getThread(Context& c);
    std::string getForumByType(Context& c);
    std::string getForum(Context& c);
    std::string getUserAndTypeForum(Context& c);
    std::string getUserInfoById(Context& c);
    std::string getPostListByTid(Context& c);
    std::string getPicListByTid(Context& c);
    std::string getThreadEvent(Context& c);
    std::string getVoteThread(Context& c);
    std::string getThreadStatusById(Context& c);
    std::string getUserThread(Context& c);
    std::string getUserFavForum(Context& c);
    std::string getUserFavThread(Context& c);
    // Account
    std::string clientLogin(Context& c);
    std::string clientRegister(Context& c);
    std::string updateUserInfo(Context& c);
    std::string uploadDeviceToken(Context& c);
    std::string updateBadge(Context& c);
    std::string addFeedBack(Context& c);
    // Messages and friends
    std::string getUserMsgList(Context& c);
    std::string getUserListByMsg(Context& c);
    std::string deleteUserMsg(Context& c);
    std::string deleteMsgById(Context& c);
    std::string sendUserMsg(Context& c);
    std::string addFriend(Context& c);
    std::string getFriends(Context& c);
    // Favourites, votes, posting
    std::string updateUserFavThread(Context& c);
    std::string updateUserFavForum(Context& c);
    std::string addVote(Context& c);
    std::string addPostPic(Context& c);
    std::string addPostMsg(Context& c);

    // Lookups into state_ (the lock is held)
    Json* user(const std::string& uid);
    Json* userByName(const std::string& name);
    Json* thread(const std::string& tid);
    Json* board(const std::string& fid);
    Json* group(const std::string& fid);
    bool isFavThread(const std::string& uid, const std::string& tid);
    bool isFavForum(const std::string& uid, const std::string& fid);
    // A thread's "power" is the read right its posts need: the session's member must have at least as much.
    bool mayRead(const Json& t, const Context& c);

    // Reply records
    Json threadJson(const Json& t, const std::string& viewerUid, bool showPic);
    Json threadList(const std::vector<const Json*>& threads, Context& c, bool showPic);
    Json forumJson(const Json& f, const std::string& viewerUid);
    Json postJson(const Json& t, const Json& p, size_t position, const std::string& total);
    Json userJson(const Json& u, bool own);
    std::string pageOf(const std::vector<const Json*>& threads, Context& c);

    std::string newId(const char* counter);
    void declarePictures(const Json& value);

    const std::filesystem::path dataDir_;
    const std::string apiKey_;
    std::string root_;
    std::mutex mutex_;
    Json pristine_;
    Json state_;
    std::map<std::string, std::string> sessions_; // session key -> uid
    std::map<std::string, Handler> handlers_;
    Pictures pictures_;
};

} // namespace sample_forum
