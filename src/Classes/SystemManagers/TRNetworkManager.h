#pragma once

#include "Classes/ZBLibrary/Managers/NetworkManager.h"
#include "Platform/Foundation/Encoding.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class UIImage;

// The forum API client: one operation per forum call. Each builds its request, records the call with the usage
// statistics, sends it with its request-type code and answers the header (nil when nothing was sent: no delegate,
// or a required value missing). Replies come back through filter() to the delegate. An optional argument left
// out is not sent at all; every query value is percent-escaped, so a value always stays one value.
class TRNetworkManager : public NetworkManager {
public:
    using Delegate = std::shared_ptr<NetworkProtocol>;
    using Header = std::shared_ptr<NetworkHeader>;
    using Opt = std::optional<std::string>;

    TRNetworkManager() = default;

    // The endpoint: the forum's root address and "api/mobile.php".
    static std::string endpoint();

    Header getSlide(const Delegate& delg); // 100
    Header getThreadListByType(const std::string& type, int page, int pageCount, const Opt& uid, bool showPic,
                               const Delegate& delg); // 101, 102
    Header getForumListByType(int page, int pageCount, const Opt& uid, const std::string& type,
                              const Delegate& delg);                                               // 103
    Header getForumList(const Opt& fup, const Opt& keyword, const Opt& uid, const Delegate& delg); // 104
    Header getUserInfo(const std::string& uid, const Delegate& delg);                              // 105
    Header getThreadListByFid(const Opt& fid, const Opt& keyword, int page, int pageCount, const Opt& uid, bool showPic,
                              const Opt& type, const Delegate& delg); // 101
    Header getPostListByTid(const std::string& tid, const Opt& uid, int page, int pageCount,
                            const Delegate& delg);                                                // 106
    Header login(const std::string& username, const std::string& password, const Delegate& delg); // 107
    Header regist(const std::string& username, const std::string& password, const std::string& deviceid,
                  const std::string& email, const Delegate& delg); // 108
    Header getUserTalkList(const std::string& uid, const Opt& fuid, int page, int pageCount,
                           const Delegate& delg);                                                 // 111
    Header getUserMsgList(const std::string& uid, int page, int pageCount, const Delegate& delg); // 112
    Header addFriendUid(const std::string& uid, const std::string& fid, const Delegate& delg);    // 133
    Header getFriendList(const std::string& uid, const Delegate& delg);                           // 134
    Header delUserMsg(const std::string& uid, const Opt& fuid, const Delegate& delg);             // 113
    Header delMsgById(const std::string& uid, const std::string& pmid, const Delegate& delg);     // 114
    Header sendMsg(const std::string& uid, const std::string& fuid, const std::string& msg,
                   const Delegate& delg); // 115
    Header getUserThreadList(const std::string& uid, const std::string& type, int page, int pageCount,
                             const Delegate& delg);                                                     // 116
    Header getUserFavForumList(const std::string& uid, int page, int pageCount, const Delegate& delg);  // 118
    Header getUserFavThreadList(const std::string& uid, int page, int pageCount, const Delegate& delg); // 119
    // action "add" (120) or "delete" (121); any other sends nothing.
    Header updateUserFavThread(const std::string& uid, const std::string& tid, const std::string& action,
                               const Delegate& delg);
    Header addFeedback(const Opt& uid, const std::string& msg, const Delegate& delg); // 124
    // action "add" (122) or "delete" (123); any other records and sends nothing.
    Header updateFavourForum(const std::string& uid, const std::string& fid, const std::string& action,
                             const Delegate& delg);
    Header getPostImgList(const std::string& tid, bool thumb, const Delegate& delg); // 127
    // A device that never received a push token still reports in, with an empty token.
    Header uploadDeviceTokenUid(const std::string& uid, const Opt& token, const Delegate& delg); // 135
    Header getOneThreadEventDelg(const Delegate& delg);                                          // 136
    // oids: the chosen option ids joined with ",".
    Header voteAdd(const std::string& tid, const std::string& uid, const std::string& oids,
                   const Delegate& delg);                                                 // 128
    Header voteThreadList(const Opt& uid, int page, int pageCount, const Delegate& delg); // 130
    Header getThreadStatus(const std::string& tid, const Delegate& delg);                 // 131
    // The avatar goes as a JPEG (quality 0.8) file part.
    Header updateUserInfo(const std::string& uid, const Opt& bio, const std::shared_ptr<UIImage>& avatar,
                          const Delegate& delg);                                         // 132
    Header updateBadgeUid(const std::string& uid, int number, const Delegate& withDele); // 137
    Header getRecommendedForumDelg(const Delegate& delg);                                // 138
    // The picture bytes unchanged, as the "pic" file part; needs a logged-in member.
    Header uploadThreadPic(const std::optional<std::string>& pic, const Delegate& delg); // 139
    // imageDatas: the upload replies' values, sent as JSON text ("picinfo").
    Header addPostV_1_3(const std::string& uid, const Opt& typeId, const std::string& subject,
                        const std::string& message, const std::optional<nlohmann::ordered_json>& imageDatas,
                        const Opt& tid, const Opt& fid, const Opt& pid, const Delegate& delg); // 140

    // The GET transport of every call: appends "session_key" (when logged in) and "deviceid", then sends.
    Header addGetOperation(const std::string& url, uint32_t reqType, const Delegate& delegate) override;
    using NetworkManager::addPostOperation;
    // The encoded form POST: 15 s, texts in the encoding, the device's "deviceid" field after the others.
    Header addPostOperation(const std::string& url, uint32_t reqType, const PostDatas& postDatas,
                            tarvel::text::Encoding encoding, const Delegate& delegate);

    // The reply filter.
    bool filter(NetworkHeader& header) override;

private:
    // A call whose input cannot be sent (text that is not UTF-8): nothing goes out; the delegate hears the call's
    // own failure message on the main loop, with the reason in the log.
    Header refuseInput(std::string_view method, uint32_t code, const char* message, const Delegate& delg);
};
