/*
 * Builds one HTTP request per forum call, all to a single endpoint, and returns its header, or
 * null when nothing goes out. Calls that carry their values in the address chain them on a Query
 * and leave through sendGet; form calls gather a PostDatas list and leave through sendForm or
 * post, which picks one of two POST transports. Required values are checked before anything is
 * sent, and the usage record is made before the transport is called. The session, API key and root
 * address are read from the shared gLoginUser and Settings at each call, so a login or a changed
 * setting counts from the next call on.
 */
#include "Classes/SystemManagers/TRNetworkManager.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/UIDevice.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/Net/HttpRequest.h"

#include <initializer_list>
#include <string_view>

using tarvel::net::HttpRequest;
using tarvel::text::Encoding;
using Header = TRNetworkManager::Header;
using Opt = TRNetworkManager::Opt;

namespace {

// Goes out as "v" from both Query::finish and addCommonFields, so GET and form calls name the same
// version.
constexpr const char* kApiVersion = "1.3";
// In seconds. Set only by the encoded POST below; GET calls and plain POSTs keep what
// NetworkManager gives them.
constexpr double kEncodedPostTimeout = 15;

// Read afresh at each call and not cached here.
std::string apiKey() {
    return tarvel::Settings::shared().string("apiKey");
}

// An empty result covers both nobody logged in and a member without a session; the callers then
// leave the parameter out instead of sending it empty.
std::string sessionKey() {
    return gLoginUser ? gLoginUser->sessionid() : std::string();
}

// One value of a query, escaped on its own so that it can never end its parameter or start another.
std::optional<std::string> escapeValue(std::string_view value, Encoding encoding) {
    // An empty optional means the value could not be written in this encoding. Query then gives up
    // the whole call, while addGetOperation falls back to escaping the raw bytes.
    return tarvel::text::percentEscape(value, encoding);
}

// Non-ASCII bytes, blanks and controls escaped; what a log line shows of an address.
std::string escapeForLog(std::string_view url) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: where char is signed, 0xE4 would be negative and hex[c >> 4]
    // would read in front of the table.
    for (unsigned char c : url) {
        // Byte 0xE4 gives 0xE4 >> 4 = 14 and 0xE4 & 15 = 4, so "%E4"; a line feed becomes "%0A"
        // and cannot break the log line in two. A '%' passes unchanged, so parts that are already
        // escaped are not escaped again.
        if (c <= 0x20 || c >= 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The query of one GET call: "method=NAME", the call's parameters in order, then the key and the version.
class Query {
public:
    // The address has its '?' and first parameter from here on, which is why add can start each
    // further one with '&'. The encoding has to be set before append runs, as the method name goes
    // through it too.
    Query(std::string_view method, Encoding encoding = Encoding::UTF8) : encoding_(encoding) {
        url_ = TRNetworkManager::endpoint() + "?method=";
        append(method);
    }
    // Only the value is escaped. The name is written as it stands, so it must be a plain literal
    // that needs no escaping.
    Query& add(std::string_view name, std::string_view value) {
        url_ += '&';
        url_ += name;
        url_ += '=';
        append(value);
        return *this;
    }
    // Only a missing value is left out; one that is present but empty still goes out, as "name=".
    Query& addOpt(std::string_view name, const Opt& value) {
        if (value) add(name, *value);
        return *this;
    }
    Query& addInt(std::string_view name, int value) { return add(name, std::to_string(value)); }
    // Both states are sent, false as "0", so the parameter is there either way, unlike with
    // addOpt.
    Query& addFlag(std::string_view name, bool value) { return add(name, value ? "1" : "0"); }
    // Whether every value could be written (a value that is not valid text cannot be).
    bool ok() const { return ok_; }
    // Call it once and last: it adds to the stored address, so a second call would repeat the key
    // and the version. Ask ok() only afterwards, because the key is escaped here as well and can
    // fail like any other value.
    std::string finish() {
        add("api_key", apiKey());
        add("v", kApiVersion);
        return url_;
    }

private:
    // A failed value leaves "name=" behind in the address, so the address must not be used once
    // ok_ is false. Nothing sets ok_ back to true, which lets a chain of adds run to its end and
    // be checked once.
    void append(std::string_view value) {
        if (auto escaped = escapeValue(value, encoding_))
            url_ += *escaped;
        else
            ok_ = false;
    }

    Encoding encoding_;
    std::string url_;
    bool ok_ = true;
};

// Tests for emptiness only: a single blank counts as given. The views point into the caller's
// strings and are not kept.
bool allGiven(std::initializer_list<std::string_view> values) {
    for (auto v : values)
        if (v.empty()) return false;
    return true;
}

// An empty text passes, so a required value needs allGiven as well. Login and registration ask
// this before building the form, so that they can still answer the delegate through refuseInput.
bool allText(std::initializer_list<std::string_view> values) {
    for (auto v : values)
        if (!tarvel::text::isValidUtf8(v)) return false;
    return true;
}

// Returns the null header so that a call can leave with "return notSent(...)". The delegate hears
// nothing, only the log does; refuseInput is the way out that does tell the delegate.
Header notSent(std::string_view method, std::string_view why) {
    tarvel::log::warning(std::string(method) + " not sent: " + std::string(why));
    return nullptr;
}

// A call without a label is still counted, with no "eventobj" in its record.
void record(const std::optional<std::string>& label) {
    ZBStat::sharedInstance()->addApi(label);
}

// Form calls post to the bare endpoint, so the method name travels as the first field and not in
// the address.
PostDatas formFields(std::string_view method) {
    return {PostField::text("method", std::string(method))};
}

// Plain uses the POST inherited from NetworkManager; Encoded uses the overload in this class, with
// GB 18030. Forms made up of ids and action words go Plain; those with free text, credentials or a
// picture go Encoded.
enum class Transport { Plain, Encoded };

} // namespace

// The two parts are joined with nothing in between, so the configured root has to end with a
// slash.
std::string TRNetworkManager::endpoint() {
    return tarvel::Settings::shared().forumRoot() + "api/mobile.php";
}

// ---- transports ----

Header TRNetworkManager::addGetOperation(const std::string& url, uint32_t reqType, const Delegate& delegate) {
    // The address must already hold a '?' and a first parameter, because everything added here
    // starts with '&'. An address from Query meets this.
    std::string full = url;
    // A session key that is no valid text is escaped byte by byte and not dropped, so the call
    // still goes out with it. Values added through Query would stop the call instead.
    if (const std::string key = sessionKey(); !key.empty())
        full += "&session_key=" + escapeValue(key, Encoding::UTF8).value_or(tarvel::text::percentEscapeBytes(key));
    if (const std::string device = UIDevice::currentDevice().uniqueIdentifier(); !device.empty())
        full += "&deviceid=" + escapeValue(device, Encoding::UTF8).value_or(tarvel::text::percentEscapeBytes(device));
    // The class name in front is needed: without it this override would call itself without end.
    return NetworkManager::addGetOperation(full, reqType, delegate);
}

Header TRNetworkManager::addPostOperation(const std::string& url, uint32_t reqType, const PostDatas& postDatas,
                                          Encoding encoding, const Delegate& delegate) {
    // Comes before any other work: when registration is refused, no request is built, logged or
    // queued.
    if (!registNetwork(delegate)) return nullptr;
    // The address only: the fields (a password among them) never reach the log.
    tarvel::log::info("murl:{" + escapeForLog(url) + "}");
    auto request = HttpRequest::create(url);
    request->setTimeout(kEncodedPostTimeout);
    // The limit on the reply's size is set per request from the settings, so a changed setting
    // applies from the next call.
    request->setMaxResponseSize(tarvel::Settings::shared().maxReplyBytes());
    addPostParts(*request, postDatas);
    if (const std::string device = UIDevice::currentDevice().uniqueIdentifier(); !device.empty())
        request->addPostValue("deviceid", device);
    request->setPostEncoding(encoding);
    // The header is tied to the request before the request is queued, and the caller gets that
    // same header back.
    auto header = headerFor(request, reqType, delegate);
    enqueue(request, header);
    return header;
}

namespace {

// finish() must run before ok() is asked, since it adds values of its own. Only then is the call
// recorded, so one with an unwritable value is not counted; one that the transport turns down
// afterwards already is. The query is used up by this and cannot be sent again.
Header sendGet(TRNetworkManager& manager, std::string_view method, Query& query, uint32_t code,
               const std::optional<std::string>& label, const TRNetworkManager::Delegate& delg) {
    std::string url = query.finish();
    if (!query.ok()) return notSent(method, "a value is not valid text");
    record(label);
    return manager.addGetOperation(url, code, delg);
}

// The fields every form call ends with: the session (when logged in and wanted), the key and the version.
void addCommonFields(PostDatas& fields, bool withSession) {
    // Both ifs guard the session field alone; the key and the version below are added in either
    // case.
    if (withSession)
        if (const std::string key = sessionKey(); !key.empty()) fields.push_back(PostField::text("session_key", key));
    fields.push_back(PostField::text("api_key", apiKey()));
    fields.push_back(PostField::text("v", kApiVersion));
}

// The extra encoding argument is what selects the overload. Nothing is recorded or added here, so
// a caller that skips sendForm must call record and addCommonFields itself.
Header post(TRNetworkManager& manager, const PostDatas& fields, Transport transport, uint32_t code,
            const TRNetworkManager::Delegate& delg) {
    if (transport == Transport::Plain)
        return manager.addPostOperation(TRNetworkManager::endpoint(), code, fields, delg);
    return manager.addPostOperation(TRNetworkManager::endpoint(), code, fields, Encoding::GB18030, delg);
}

// The list is taken by value, so the common fields go into this call's own copy. Login and
// registration pass false for withSession; the other callers keep the default.
Header sendForm(TRNetworkManager& manager, PostDatas fields, Transport transport, uint32_t code,
                const std::string& label, const TRNetworkManager::Delegate& delg, bool withSession = true) {
    addCommonFields(fields, withSession);
    record(label);
    return post(manager, fields, transport, code, delg);
}

} // namespace

// ---- the calls ----

Header TRNetworkManager::getSlide(const Delegate& delg) {
    Query q("forum.getSlide_new");
    // The number of slides is fixed and not left to the caller.
    q.addInt("count", 5);
    return sendGet(*this, "forum.getSlide_new", q, 100, "首页幻灯片", delg);
}

Header TRNetworkManager::getThreadListByType(const std::string& type, int page, int pageCount, const Opt& uid,
                                             bool showPic, const Delegate& delg) {
    constexpr std::string_view method = "forum.getThreadByType";
    if (!allGiven({type})) return notSent(method, "no list kind");
    Query q(method);
    q.add("type", type)
        .addInt("page", page)
        .addInt("count", pageCount)
        .addOpt("uid", uid)
        .addFlag("is_showpic", showPic);
    // Stays empty for a kind not named below, "img" among them; the call is then recorded without
    // a label but still sent with the type as given.
    std::optional<std::string> label;
    if (type == "index")
        label = "聚焦帖子列表";
    else if (type == "recom")
        label = "推荐帖子列表";
    else if (type == "hot")
        label = "热门帖子列表";
    else if (type == "event")
        label = "活动帖子列表";
    else if (type == "fav")
        label = "收藏帖子列表";
    // Picture lists alone get 102; "hot", "fav" and unknown kinds all go out as 101, the code
    // getThreadListByFid uses too.
    return sendGet(*this, method, q, type == "img" ? 102 : 101, label, delg);
}

Header TRNetworkManager::getForumListByType(int page, int pageCount, const Opt& uid, const std::string& type,
                                            const Delegate& delg) {
    constexpr std::string_view method = "forum.getForumByType";
    if (!allGiven({type})) return notSent(method, "no list kind");
    Query q(method);
    q.addInt("page", page).addInt("count", pageCount).add("type", type).addOpt("uid", uid);
    // Any kind other than "hot" is recorded under the recommended label. This affects the
    // statistics only; the type is sent unchanged.
    return sendGet(*this, method, q, 103, type == "hot" ? "热门板块列表" : "推荐板块列表", delg);
}

// No value is required: with all three left out the query is just the method, the key and the
// version, plus what the transport adds.
Header TRNetworkManager::getForumList(const Opt& fup, const Opt& keyword, const Opt& uid, const Delegate& delg) {
    constexpr std::string_view method = "forum.getForum";
    Query q(method);
    q.addOpt("fup", fup).addOpt("k", keyword).addOpt("uid", uid);
    return sendGet(*this, method, q, 104, "板块列表", delg);
}

Header TRNetworkManager::getUserInfo(const std::string& uid, const Delegate& delg) {
    constexpr std::string_view method = "user.getUserInfoById";
    if (!allGiven({uid})) return notSent(method, "no uid");
    Query q(method);
    q.add("uid", uid);
    return sendGet(*this, method, q, 105, "用户资料", delg);
}

Header TRNetworkManager::getThreadListByFid(const Opt& fid, const Opt& keyword, int page, int pageCount, const Opt& uid,
                                            bool showPic, const Opt& type, const Delegate& delg) {
    constexpr std::string_view method = "forum.getThread";
    // The forum reads this call's values as GB 18030: a Chinese search keyword must arrive in those bytes.
    Query q(method, Encoding::GB18030);
    q.addOpt("fid", fid)
        .addInt("page", page)
        .addInt("count", pageCount)
        .addOpt("k", keyword)
        .addOpt("uid", uid)
        .addFlag("is_showpic", showPic)
        .addOpt("type", type);
    // A keyword that is present but empty is counted as an ordinary list, although addOpt still
    // sends it as "k=".
    const bool search = keyword && !keyword->empty();
    return sendGet(*this, method, q, 101, search ? "搜索帖子列表" : "帖子列表", delg);
}

Header TRNetworkManager::getPostListByTid(const std::string& tid, const Opt& uid, int page, int pageCount,
                                          const Delegate& delg) {
    constexpr std::string_view method = "forum.getPostListByTid";
    if (!allGiven({tid})) return notSent(method, "no tid");
    Query q(method);
    // The type is fixed here, so callers cannot ask for the posts in another form.
    q.add("tid", tid).addOpt("uid", uid).addInt("page", page).addInt("count", pageCount).add("type", "html");
    return sendGet(*this, method, q, 106, "回复列表", delg);
}

Header TRNetworkManager::refuseInput(std::string_view method, uint32_t code, const char* message,
                                     const Delegate& delg) {
    tarvel::log::warning(std::string(method) + " not sent: a value is not valid text");
    // Registers the delegate as the real transports do, so a refused call without a usable
    // delegate also ends in a null header.
    if (!registNetwork(delg)) return nullptr;
    // Filled by hand because there is no request to make a header for. It carries the call's usual
    // code, so the delegate can treat this like a failure of the sent call.
    auto header = std::make_shared<NetworkHeader>();
    header->setNetDelegate(delg);
    header->setReqType(code);
    // The message takes the place of reply data and is what the delegate has to show.
    header->setData(message);
    failSoon(header);
    return header;
}

// The order of the checks decides who is told: an empty field ends in the log with a null header,
// while text that is not UTF-8 reaches the delegate under code 107. Neither case is recorded, as
// recording happens in sendForm.
Header TRNetworkManager::login(const std::string& username, const std::string& password, const Delegate& delg) {
    constexpr std::string_view method = "user.clientLogin";
    if (!allGiven({username, password})) return notSent(method, "no user name or password");
    // Text that is not UTF-8 cannot be sent; the input is wrong, not the network, and the screen says so.
    if (!allText({username, password})) return refuseInput(method, 107, "登录失败", delg);
    PostDatas f = formFields(method);
    f.push_back(PostField::text("username", username));
    f.push_back(PostField::text("userpass", password));
    // The last argument keeps the session out, so a login made while a member is still logged in
    // does not carry that member's session.
    return sendForm(*this, std::move(f), Transport::Encoded, 107, "用户登录", delg, false);
}

Header TRNetworkManager::regist(const std::string& username, const std::string& password, const std::string& deviceid,
                                const std::string& email, const Delegate& delg) {
    constexpr std::string_view method = "user.clientRegister";
    if (!allGiven({username, password, email})) return notSent(method, "no user name, password or e-mail");
    // The device id is checked as text but, unlike the other three, may be empty.
    if (!allText({username, password, email, deviceid})) return refuseInput(method, 108, "注册失败", delg);
    PostDatas f = formFields(method);
    f.push_back(PostField::text("username", username));
    f.push_back(PostField::text("userpass", password));
    f.push_back(PostField::text("email", email));
    f.push_back(PostField::text("deviceid", deviceid));
    return sendForm(*this, std::move(f), Transport::Encoded, 108, "用户注册", delg, false);
}

Header TRNetworkManager::getUserTalkList(const std::string& uid, const Opt& fuid, int page, int pageCount,
                                         const Delegate& delg) {
    // The names cross over here: this call asks for "getUserMsgList", while the method
    // getUserMsgList below asks for "user.getUserListByMsg". Go by the codes, 111 here and 112
    // there.
    constexpr std::string_view method = "user.getUserMsgList";
    if (!allGiven({uid})) return notSent(method, "no uid");
    Query q(method);
    q.add("uid", uid).addOpt("fuid", fuid).addInt("page", page).addInt("count", pageCount);
    return sendGet(*this, method, q, 111, "用户对话列表", delg);
}

Header TRNetworkManager::getUserMsgList(const std::string& uid, int page, int pageCount, const Delegate& delg) {
    constexpr std::string_view method = "user.getUserListByMsg";
    if (!allGiven({uid})) return notSent(method, "no uid");
    Query q(method);
    q.add("uid", uid).addInt("page", page).addInt("count", pageCount);
    return sendGet(*this, method, q, 112, "用户消息列表", delg);
}

Header TRNetworkManager::addFriendUid(const std::string& uid, const std::string& fid, const Delegate& delg) {
    constexpr std::string_view method = "user.addFriend";
    if (!allGiven({uid, fid})) return notSent(method, "no uid or friend");
    Query q(method);
    // The parameter fid is the friend's user id and goes out as "fuid"; in updateFavourForum the
    // same name means a board.
    q.add("uid", uid).add("fuid", fid);
    return sendGet(*this, method, q, 133, "增加好友", delg);
}

Header TRNetworkManager::getFriendList(const std::string& uid, const Delegate& delg) {
    constexpr std::string_view method = "user.getFriends";
    if (!allGiven({uid})) return notSent(method, "no uid");
    Query q(method);
    q.add("uid", uid);
    return sendGet(*this, method, q, 134, "获取好友列表", delg);
}

Header TRNetworkManager::delUserMsg(const std::string& uid, const Opt& fuid, const Delegate& delg) {
    constexpr std::string_view method = "user.deleteUserMsg";
    if (!allGiven({uid})) return notSent(method, "no uid");
    PostDatas f = formFields(method);
    f.push_back(PostField::text("uid", uid));
    // Left out altogether when not given, so the forum sees no "fuid" field rather than an empty
    // one.
    if (fuid) f.push_back(PostField::text("fuid", *fuid));
    return sendForm(*this, std::move(f), Transport::Plain, 113, "删除用户消息", delg);
}

Header TRNetworkManager::delMsgById(const std::string& uid, const std::string& pmid, const Delegate& delg) {
    constexpr std::string_view method = "user.deleteMsgById";
    if (!allGiven({uid, pmid})) return notSent(method, "no uid or message id");
    PostDatas f = formFields(method);
    f.push_back(PostField::text("uid", uid));
    f.push_back(PostField::text("pmid", pmid));
    return sendForm(*this, std::move(f), Transport::Plain, 114, "删除用户单条对话", delg);
}

Header TRNetworkManager::sendMsg(const std::string& uid, const std::string& fuid, const std::string& msg,
                                 const Delegate& delg) {
    constexpr std::string_view method = "user.sendUserMsg";
    if (!allGiven({uid, fuid, msg})) return notSent(method, "no uid, partner or text");
    PostDatas f = formFields(method);
    f.push_back(PostField::text("uid", uid));
    f.push_back(PostField::text("fuid", fuid));
    f.push_back(PostField::text("message", msg));
    // The message is free text, so it takes the GB 18030 transport, unlike the two deletions
    // above.
    return sendForm(*this, std::move(f), Transport::Encoded, 115, "发送用户消息", delg);
}

Header TRNetworkManager::getUserThreadList(const std::string& uid, const std::string& type, int page, int pageCount,
                                           const Delegate& delg) {
    constexpr std::string_view method = "user.getUserThread";
    if (!allGiven({uid, type})) return notSent(method, "no uid or list kind");
    Query q(method);
    q.add("type", type).add("uid", uid).addInt("page", page).addInt("count", pageCount);
    return sendGet(*this, method, q, 116, "用户主题列表", delg);
}

Header TRNetworkManager::getUserFavForumList(const std::string& uid, int page, int pageCount, const Delegate& delg) {
    constexpr std::string_view method = "user.getUserFavForum";
    if (!allGiven({uid})) return notSent(method, "no uid");
    Query q(method);
    q.add("uid", uid).addInt("page", page).addInt("count", pageCount);
    return sendGet(*this, method, q, 118, "用户收藏板块列表", delg);
}

Header TRNetworkManager::getUserFavThreadList(const std::string& uid, int page, int pageCount, const Delegate& delg) {
    constexpr std::string_view method = "user.getUserFavThread";
    if (!allGiven({uid})) return notSent(method, "no uid");
    Query q(method);
    q.add("uid", uid).addInt("page", page).addInt("count", pageCount);
    return sendGet(*this, method, q, 119, "用户收藏主题列表", delg);
}

Header TRNetworkManager::updateUserFavThread(const std::string& uid, const std::string& tid, const std::string& action,
                                             const Delegate& delg) {
    constexpr std::string_view method = "user.updateUserFavThread";
    if (!allGiven({uid, tid})) return notSent(method, "no uid or tid");
    // The call is counted before its action is looked at.
    record(std::string("用户收藏主题状态"));
    // With both ids given, an action such as "rename" is thus counted but not sent; a call without
    // uid or tid has already left and is not counted.
    uint32_t code = 0;
    if (action == "add")
        code = 120;
    else if (action == "delete")
        code = 121;
    else
        return notSent(method, "unknown action");
    PostDatas f = formFields(method);
    f.push_back(PostField::text("uid", uid));
    f.push_back(PostField::text("tid", tid));
    f.push_back(PostField::text("action", action));
    // Does sendForm's work by hand because the call is already recorded above; going through
    // sendForm would count it twice.
    addCommonFields(f, true);
    return post(*this, f, Transport::Plain, code, delg);
}

// The text alone is required, so feedback can also be sent without a user id.
Header TRNetworkManager::addFeedback(const Opt& uid, const std::string& msg, const Delegate& delg) {
    constexpr std::string_view method = "user.addFeedBack";
    if (!allGiven({msg})) return notSent(method, "no text");
    PostDatas f = formFields(method);
    if (uid) f.push_back(PostField::text("uid", *uid));
    f.push_back(PostField::text("message", msg));
    return sendForm(*this, std::move(f), Transport::Encoded, 124, "用户反馈", delg);
}

Header TRNetworkManager::updateFavourForum(const std::string& uid, const std::string& fid, const std::string& action,
                                           const Delegate& delg) {
    constexpr std::string_view method = "user.updateUserFavForum";
    // The action is settled before the ids are looked at, because it also picks the label. Nothing
    // is recorded until sendForm, so here an unknown action is not counted, unlike in
    // updateUserFavThread.
    uint32_t code = 0;
    std::string label;
    if (action == "add") {
        code = 122;
        label = "收藏板块";
    } else if (action == "delete") {
        code = 123;
        label = "取消收藏板块";
    } else {
        return notSent(method, "unknown action");
    }
    if (!allGiven({uid, fid})) return notSent(method, "no uid or board");
    PostDatas f = formFields(method);
    f.push_back(PostField::text("uid", uid));
    f.push_back(PostField::text("fid", fid));
    f.push_back(PostField::text("action", action));
    return sendForm(*this, std::move(f), Transport::Plain, code, label, delg);
}

Header TRNetworkManager::getPostImgList(const std::string& tid, bool thumb, const Delegate& delg) {
    constexpr std::string_view method = "forum.getPicListByTid";
    if (!allGiven({tid})) return notSent(method, "no tid");
    Query q(method);
    q.add("tid", tid);
    // Sent only when wanted; there is no "thumb=0", unlike the flags written with addFlag.
    if (thumb) q.add("thumb", "1");
    return sendGet(*this, method, q, 127, "帖子图片列表", delg);
}

Header TRNetworkManager::uploadDeviceTokenUid(const std::string& uid, const Opt& token, const Delegate& delg) {
    constexpr std::string_view method = "forum.uploadDeviceToken";
    if (!allGiven({uid})) return notSent(method, "no uid");
    Query q(method);
    // Uses add and not addOpt on purpose of the empty case: without a token the parameter still
    // goes out, as "token=".
    q.add("uid", uid).add("token", token.value_or(""));
    return sendGet(*this, method, q, 135, "上传deviceToken", delg);
}

Header TRNetworkManager::getOneThreadEventDelg(const Delegate& delg) {
    Query q("forum.getthreadevent");
    return sendGet(*this, "forum.getthreadevent", q, 136, "获取一条活动", delg);
}

Header TRNetworkManager::voteAdd(const std::string& tid, const std::string& uid, const std::string& oids,
                                 const Delegate& delg) {
    constexpr std::string_view method = "forum.addVote";
    if (!allGiven({tid, uid, oids})) return notSent(method, "no tid, uid or option");
    PostDatas f = formFields(method);
    f.push_back(PostField::text("uid", uid));
    f.push_back(PostField::text("tid", tid));
    f.push_back(PostField::text("oids", oids));
    return sendForm(*this, std::move(f), Transport::Plain, 128, "参与投票", delg);
}

Header TRNetworkManager::voteThreadList(const Opt& uid, int page, int pageCount, const Delegate& delg) {
    constexpr std::string_view method = "forum.getVoteThread";
    Query q(method);
    q.addOpt("uid", uid).addInt("page", page).addInt("count", pageCount);
    return sendGet(*this, method, q, 130, "投票主题列表", delg);
}

Header TRNetworkManager::getThreadStatus(const std::string& tid, const Delegate& delg) {
    constexpr std::string_view method = "user.getThreadStatusById";
    if (!allGiven({tid})) return notSent(method, "no tid");
    Query q(method);
    q.add("tid", tid);
    return sendGet(*this, method, q, 131, "主题回复数", delg);
}

Header TRNetworkManager::updateUserInfo(const std::string& uid, const Opt& bio, const std::shared_ptr<UIImage>& avatar,
                                        const Delegate& delg) {
    constexpr std::string_view method = "user.updateUserInfo";
    if (!allGiven({uid})) return notSent(method, "no uid");
    PostDatas f = formFields(method);
    f.push_back(PostField::text("uid", uid));
    // A missing bio leaves the field out, while an empty one is sent as an empty text.
    if (bio) f.push_back(PostField::text("bio", *bio));
    if (avatar) {
        // Encoded before the form is handed to sendForm, so a picture that fails is neither
        // recorded nor sent. A null avatar skips this step and sends the other fields alone.
        std::string jpeg = UIImageJPEGRepresentation(avatar, 0.8);
        // Sending the profile without the picture the member chose would report a change that never happened.
        if (jpeg.empty()) return notSent(method, "the picture could not be encoded");
        f.push_back(PostField::data("avatar", std::move(jpeg)));
    }
    return sendForm(*this, std::move(f), Transport::Encoded, 132, "更新用户资料", delg);
}

Header TRNetworkManager::updateBadgeUid(const std::string& uid, int number, const Delegate& withDele) {
    constexpr std::string_view method = "forum.updateBadge";
    if (!allGiven({uid})) return notSent(method, "no uid");
    Query q(method);
    // Zero is sent like any other number, as "badge=0".
    q.add("uid", uid).addInt("badge", number);
    return sendGet(*this, method, q, 137, "更新badge", withDele);
}

Header TRNetworkManager::getRecommendedForumDelg(const Delegate& delg) {
    constexpr std::string_view method = "forum.getUserAndTypeForum";
    Query q(method);
    // Works for guests as well: without a logged-in member, or with an empty uid, the parameter is
    // simply left out.
    if (gLoginUser && !gLoginUser->uid().empty()) q.add("uid", gLoginUser->uid());
    return sendGet(*this, method, q, 138, "推荐板块与分类", delg);
}

Header TRNetworkManager::uploadThreadPic(const std::optional<std::string>& pic, const Delegate& delg) {
    constexpr std::string_view method = "forum.addPost_Pic";
    // The member comes from the shared login and not from an argument, so the pointer has to be
    // tested before its uid is read.
    if (!gLoginUser || gLoginUser->uid().empty()) return notSent(method, "nobody is logged in");
    PostDatas f = formFields(method);
    f.push_back(PostField::text("uid", gLoginUser->uid()));
    if (pic) f.push_back(PostField::data("pic", *pic));
    return sendForm(*this, std::move(f), Transport::Encoded, 139, "上传帖子图片", delg);
}

Header TRNetworkManager::addPostV_1_3(const std::string& uid, const Opt& typeId, const std::string& subject,
                                      const std::string& message,
                                      const std::optional<nlohmann::ordered_json>& imageDatas, const Opt& tid,
                                      const Opt& fid, const Opt& pid, const Delegate& delg) {
    constexpr std::string_view method = "forum.addPost_Msg";
    // The subject is not required and goes out even when empty; the optional ids below are added
    // only when present.
    if (!allGiven({uid, message})) return notSent(method, "no uid or text");
    PostDatas f = formFields(method);
    f.push_back(PostField::text("uid", uid));
    f.push_back(PostField::text("subject", subject));
    f.push_back(PostField::text("message", message));
    if (fid) f.push_back(PostField::text("fid", *fid));
    // The arguments ask for compact JSON on one line with non-ASCII characters kept as they are,
    // so the transport can encode them with the other texts. With the replace handler, bytes that
    // are not UTF-8 become U+FFFD; the default handler would throw.
    if (imageDatas)
        f.push_back(PostField::text(
            "picinfo", imageDatas->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    if (typeId) f.push_back(PostField::text("typeid", *typeId));
    if (tid) f.push_back(PostField::text("tid", *tid));
    if (pid) f.push_back(PostField::text("pid", *pid));
    // The thread id wins: with both tid and pid the label is "回帖", with pid alone "引用", with
    // neither "发帖". Presence decides, so an empty but present tid counts as a reply. The label is
    // for the statistics only.
    std::string label = tid ? "回帖" : pid ? "引用" : "发帖";

    // Done by hand and not through sendForm, because the log line below needs the complete list,
    // common fields included.
    addCommonFields(f, true);
    record(label);
    // A copy made for the log; the fields that are sent stay untouched. The session is masked by
    // its field name, and maskSecrets then goes over the finished text. All fields of this call
    // are texts, so no picture bytes land in the log.
    nlohmann::ordered_json shown = nlohmann::ordered_json::object();
    for (const auto& field : f)
        shown[field.name] = field.name == "session_key" ? std::string(tarvel::log::kMask) : field.value;
    tarvel::log::info(
        tarvel::log::maskSecrets(shown.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    return addPostOperation(endpoint(), 140, f, Encoding::GB18030, delg);
}
