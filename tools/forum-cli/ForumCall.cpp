#include "ForumCall.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIImage.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace forumcli {

namespace {

using Opt = std::optional<std::string>;
using Delegate = std::shared_ptr<NetworkProtocol>;
using Header = std::shared_ptr<NetworkHeader>;

// Returns a pointer so that callers can tell an absent label from one given with an empty value.
// It points into the CallArgs and is valid only as long as they are.
const std::string* find(const CallArgs& a, const std::string& label) {
    auto it = a.values().find(label);
    return it == a.values().end() ? nullptr : &it->second;
}

// Absent and empty both come out as an empty string; use opt() where the difference matters.
std::string text(const CallArgs& a, const std::string& label) {
    const auto* v = find(a, label);
    return v ? *v : std::string();
}

// Keeps the difference: "uid=" gives an empty text that is present, while leaving uid out gives
// nullopt.
Opt opt(const CallArgs& a, const std::string& label) {
    const auto* v = find(a, label);
    return v ? Opt(*v) : std::nullopt;
}

// Accepts an optional sign and one to nine digits, with no spaces or decimals. The output is
// written only on success, which integer() relies on for its default.
bool readInteger(const std::string& s, int* out) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // A lone "+" or "-" has no digits and is refused.
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    // Nine digits top out at 999999999, below the 2147483647 limit of a 32-bit int, so the
    // conversion cannot overflow. Leading zeros count as digits too.
    if (s.size() - i > 9) return false;
    *out = tarvel::text::intValue(s);
    return true;
}

// Falls back to 0 when the label is absent or unreadable, because v keeps its starting value.
int integer(const CallArgs& a, const std::string& label) {
    int v = 0;
    readInteger(text(a, label), &v);
    return v;
}

// Three outcomes: true, false, or nullopt for anything else. The words are case-sensitive, so
// "True" is not readable.
std::optional<bool> readFlag(const std::string& s) {
    if (s == "1" || s == "true" || s == "yes") return true;
    if (s == "0" || s == "false" || s == "no") return false;
    return std::nullopt;
}

// Unreadable or absent counts as false here; validate() uses readFlag() directly so that it can
// report it instead.
bool flag(const CallArgs& a, const std::string& label) {
    return readFlag(text(a, label)).value_or(false);
}

// "@FILE": the file's bytes.
std::optional<std::string> fileBytes(const std::string& value) {
    // Needs the "@" and at least one character of file name; a bare "@" or a plain path gives
    // nullopt.
    if (value.size() < 2 || value[0] != '@') return std::nullopt;
    std::ifstream in(value.substr(1), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // Copies the stream as raw bytes. An empty file yields an empty string, not nullopt, so it
    // still counts as readable.
    bytes << in.rdbuf();
    return bytes.str();
}

// Gives nullopt both when the label is absent and when its file cannot be read. The file is opened
// anew on each call, so it must still be there after validate() has read it.
std::optional<std::string> pictureBytes(const CallArgs& a, const std::string& label) {
    const auto* v = find(a, label);
    return v ? fileBytes(*v) : std::nullopt;
}

// Decodes the file into an image, while pictureBytes() hands the content over undecoded. A null
// result covers an absent label and an unreadable file alike.
std::shared_ptr<UIImage> picture(const CallArgs& a, const std::string& label) {
    auto bytes = pictureBytes(a, label);
    return bytes ? UIImage::imageWithData(*bytes) : nullptr;
}

// A list: a JSON array as it stands, else comma-separated values as texts.
std::optional<nlohmann::ordered_json> list(const CallArgs& a, const std::string& label) {
    const auto* v = find(a, label);
    if (!v) return std::nullopt;
    auto json = tarvel::parseJson(*v);
    if (json.is_array()) return json;
    auto out = nlohmann::ordered_json::array();
    std::string item;
    std::istringstream in(*v);
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

// Dereferences the global at the moment of the call, so the manager must exist before an operation
// is sent; looking up, describing and validating do not need it.
TRNetworkManager& api() {
    return *gNetworkManager;
}

// Short aliases keep the table rows narrow. The picture and list kinds are rare there and are
// written in full.
constexpr ArgKind T = ArgKind::Text;
constexpr ArgKind O = ArgKind::OptionalText;
constexpr ArgKind I = ArgKind::Integer;
constexpr ArgKind F = ArgKind::Flag;

} // namespace

// Built once on first use and constant afterwards, so pointers into it stay valid. In a row, the
// labels read by the function must match the declared ones exactly: a misspelt label would read as
// absent and quietly send an empty text, 0 or false. The converter should suit the declared kind
// too, since validate() checks by kind alone.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> table = {
        {"getSlide", {}, [](const CallArgs&, const Delegate& d) { return api().getSlide(d); }},
        {"getThreadListByType",
         {{"type", T}, {"page", I}, {"pageCount", I}, {"uid", O}, {"showPic", F}},
         [](const CallArgs& a, const Delegate& d) {
             return api().getThreadListByType(text(a, "type"), integer(a, "page"), integer(a, "pageCount"),
                                              opt(a, "uid"), flag(a, "showPic"), d);
         }},
        {"getForumListByType",
         {{"page", I}, {"pageCount", I}, {"uid", O}, {"type", T}},
         [](const CallArgs& a, const Delegate& d) {
             // Arguments follow the manager's parameter order, here with type last, unlike
             // getThreadListByType above. Many parameters are texts, so the compiler would not
             // notice two of them being swapped.
             return api().getForumListByType(integer(a, "page"), integer(a, "pageCount"), opt(a, "uid"),
                                             text(a, "type"), d);
         }},
        {"getForumList",
         {{"fup", O}, {"keyword", O}, {"uid", O}},
         [](const CallArgs& a, const Delegate& d) {
             // All three filters are optional, so this operation can be sent with no arguments at
             // all.
             return api().getForumList(opt(a, "fup"), opt(a, "keyword"), opt(a, "uid"), d);
         }},
        {"getUserInfo",
         {{"uid", T}},
         [](const CallArgs& a, const Delegate& d) { return api().getUserInfo(text(a, "uid"), d); }},
        {"getThreadListByFid",
         {{"fid", O}, {"keyword", O}, {"page", I}, {"pageCount", I}, {"uid", O}, {"showPic", F}, {"type", O}},
         [](const CallArgs& a, const Delegate& d) {
             return api().getThreadListByFid(opt(a, "fid"), opt(a, "keyword"), integer(a, "page"),
                                             integer(a, "pageCount"), opt(a, "uid"), flag(a, "showPic"), opt(a, "type"),
                                             d);
         }},
        {"getPostListByTid",
         {{"tid", T}, {"uid", O}, {"page", I}, {"pageCount", I}},
         [](const CallArgs& a, const Delegate& d) {
             return api().getPostListByTid(text(a, "tid"), opt(a, "uid"), integer(a, "page"), integer(a, "pageCount"),
                                           d);
         }},
        {"login",
         {{"username", T}, {"password", T}},
         [](const CallArgs& a, const Delegate& d) { return api().login(text(a, "username"), text(a, "password"), d); }},
        {"regist",
         {{"username", T}, {"password", T}, {"deviceid", T}, {"email", T}},
         [](const CallArgs& a, const Delegate& d) {
             return api().regist(text(a, "username"), text(a, "password"), text(a, "deviceid"), text(a, "email"), d);
         }},
        {"getUserTalkList",
         {{"uid", T}, {"fuid", O}, {"page", I}, {"pageCount", I}},
         [](const CallArgs& a, const Delegate& d) {
             return api().getUserTalkList(text(a, "uid"), opt(a, "fuid"), integer(a, "page"), integer(a, "pageCount"),
                                          d);
         }},
        {"getUserMsgList",
         {{"uid", T}, {"page", I}, {"pageCount", I}},
         [](const CallArgs& a, const Delegate& d) {
             return api().getUserMsgList(text(a, "uid"), integer(a, "page"), integer(a, "pageCount"), d);
         }},
        {"addFriendUid",
         {{"uid", T}, {"fid", T}},
         [](const CallArgs& a, const Delegate& d) { return api().addFriendUid(text(a, "uid"), text(a, "fid"), d); }},
        {"getFriendList",
         {{"uid", T}},
         [](const CallArgs& a, const Delegate& d) { return api().getFriendList(text(a, "uid"), d); }},
        {"delUserMsg",
         {{"uid", T}, {"fuid", O}},
         [](const CallArgs& a, const Delegate& d) { return api().delUserMsg(text(a, "uid"), opt(a, "fuid"), d); }},
        {"delMsgById",
         {{"uid", T}, {"pmid", T}},
         [](const CallArgs& a, const Delegate& d) { return api().delMsgById(text(a, "uid"), text(a, "pmid"), d); }},
        {"sendMsg",
         {{"uid", T}, {"fuid", T}, {"msg", T}},
         [](const CallArgs& a, const Delegate& d) {
             return api().sendMsg(text(a, "uid"), text(a, "fuid"), text(a, "msg"), d);
         }},
        {"getUserThreadList",
         {{"uid", T}, {"type", T}, {"page", I}, {"pageCount", I}},
         [](const CallArgs& a, const Delegate& d) {
             return api().getUserThreadList(text(a, "uid"), text(a, "type"), integer(a, "page"),
                                            integer(a, "pageCount"), d);
         }},
        {"getUserFavForumList",
         {{"uid", T}, {"page", I}, {"pageCount", I}},
         [](const CallArgs& a, const Delegate& d) {
             return api().getUserFavForumList(text(a, "uid"), integer(a, "page"), integer(a, "pageCount"), d);
         }},
        {"getUserFavThreadList",
         {{"uid", T}, {"page", I}, {"pageCount", I}},
         [](const CallArgs& a, const Delegate& d) {
             return api().getUserFavThreadList(text(a, "uid"), integer(a, "page"), integer(a, "pageCount"), d);
         }},
        {"updateUserFavThread",
         {{"uid", T}, {"tid", T}, {"action", T}},
         [](const CallArgs& a, const Delegate& d) {
             return api().updateUserFavThread(text(a, "uid"), text(a, "tid"), text(a, "action"), d);
         }},
        {"addFeedback",
         {{"uid", O}, {"msg", T}},
         [](const CallArgs& a, const Delegate& d) { return api().addFeedback(opt(a, "uid"), text(a, "msg"), d); }},
        {"updateFavourForum",
         {{"uid", T}, {"fid", T}, {"action", T}},
         [](const CallArgs& a, const Delegate& d) {
             return api().updateFavourForum(text(a, "uid"), text(a, "fid"), text(a, "action"), d);
         }},
        {"getPostImgList",
         {{"tid", T}, {"thumb", F}},
         [](const CallArgs& a, const Delegate& d) {
             return api().getPostImgList(text(a, "tid"), flag(a, "thumb"), d);
         }},
        {"uploadDeviceTokenUid",
         {{"uid", T}, {"token", O}},
         [](const CallArgs& a, const Delegate& d) {
             return api().uploadDeviceTokenUid(text(a, "uid"), opt(a, "token"), d);
         }},
        {"getOneThreadEventDelg",
         {},
         [](const CallArgs&, const Delegate& d) { return api().getOneThreadEventDelg(d); }},
        {"voteAdd",
         {{"tid", T}, {"uid", T}, {"oids", T}},
         [](const CallArgs& a, const Delegate& d) {
             // oids goes through as one text exactly as typed; it is not split at commas the way a
             // list argument is.
             return api().voteAdd(text(a, "tid"), text(a, "uid"), text(a, "oids"), d);
         }},
        {"voteThreadList",
         {{"uid", O}, {"page", I}, {"pageCount", I}},
         [](const CallArgs& a, const Delegate& d) {
             return api().voteThreadList(opt(a, "uid"), integer(a, "page"), integer(a, "pageCount"), d);
         }},
        {"getThreadStatus",
         {{"tid", T}},
         [](const CallArgs& a, const Delegate& d) { return api().getThreadStatus(text(a, "tid"), d); }},
        {"updateUserInfo",
         {{"uid", T}, {"bio", O}, {"avatar", ArgKind::OptionalPicture}},
         [](const CallArgs& a, const Delegate& d) {
             // The avatar is passed as a decoded image, which is why validate() tries to decode
             // files of the optional picture kind.
             return api().updateUserInfo(text(a, "uid"), opt(a, "bio"), picture(a, "avatar"), d);
         }},
        {"updateBadgeUid",
         {{"uid", T}, {"number", I}},
         [](const CallArgs& a, const Delegate& d) {
             // Negative numbers pass the check as well: number=-1 arrives as -1.
             return api().updateBadgeUid(text(a, "uid"), integer(a, "number"), d);
         }},
        {"getRecommendedForumDelg",
         {},
         [](const CallArgs&, const Delegate& d) { return api().getRecommendedForumDelg(d); }},
        {"uploadThreadPic",
         {{"pic", ArgKind::Picture}},
         [](const CallArgs& a, const Delegate& d) { return api().uploadThreadPic(pictureBytes(a, "pic"), d); }},
        {"addPostV_1_3",
         {{"uid", T},
          {"typeid", O},
          {"subject", O},
          {"message", T},
          {"imageDatas", ArgKind::OptionalList},
          {"tid", O},
          {"fid", O},
          {"pid", O}},
         [](const CallArgs& a, const Delegate& d) {
             // subject may be left out, yet it is read with text(), so the manager receives an
             // empty string and cannot tell it from "subject=". The other optional texts go
             // through opt() and stay absent.
             return api().addPostV_1_3(text(a, "uid"), opt(a, "typeid"), text(a, "subject"), text(a, "message"),
                                       list(a, "imageDatas"), opt(a, "tid"), opt(a, "fid"), opt(a, "pid"), d);
         }},
    };
    return table;
}

// Exact, case-sensitive match by linear search; nullptr means there is no such operation, and
// callers must test for it before using the result.
const Operation* findOperation(const std::string& name) {
    for (const auto& op : operations())
        if (op.name == name) return &op;
    return nullptr;
}

// Puts the arguments in table order with a hint of the expected value, and brackets round the
// optional ones: updateUserInfo gives "updateUserInfo uid=TEXT [bio=TEXT] [avatar=@FILE]".
std::string describe(const Operation& op) {
    std::string out = op.name;
    for (const auto& arg : op.args) {
        // The same list of optional kinds stands in validate(). A new optional kind must be added
        // in both places, or the help and the check will disagree.
        const bool optional = arg.kind == ArgKind::OptionalText || arg.kind == ArgKind::OptionalPicture ||
                              arg.kind == ArgKind::OptionalList;
        std::string shown = arg.label + "=";
        switch (arg.kind) {
        case ArgKind::Integer:
            shown += "N";
            break;
        case ArgKind::Flag:
            shown += "0|1";
            break;
        case ArgKind::Picture:
        case ArgKind::OptionalPicture:
            shown += "@FILE";
            break;
        case ArgKind::OptionalList:
            shown += "A,B,...";
            break;
        // Covers both text kinds. A newly added kind would also land here and be shown as TEXT.
        default:
            shown += "TEXT";
        }
        out += optional ? " [" + shown + "]" : " " + shown;
    }
    return out;
}

// Stops at the first problem, looking for unknown labels before missing or malformed values, so a
// mistyped label is reported by its own name and not as a missing argument.
std::string validate(const Operation& op, const CallArgs& args) {
    // The map is sorted by label, so with several unknown labels the alphabetically first is
    // named, whatever order they were typed in.
    for (const auto& [label, value] : args.values()) {
        bool known = false;
        for (const auto& arg : op.args)
            known = known || arg.label == label;
        if (!known) return "unknown argument \"" + label + "\" for " + op.name;
    }
    for (const auto& arg : op.args) {
        const auto* v = find(args, arg.label);
        const bool optional = arg.kind == ArgKind::OptionalText || arg.kind == ArgKind::OptionalPicture ||
                              arg.kind == ArgKind::OptionalList;
        // An absent optional argument is fine and skips the checks below, which dereference v. A
        // required one given as an empty text passes, as only its presence is tested.
        if (!v) {
            if (!optional) return "missing argument \"" + arg.label + "\" for " + op.name;
            continue;
        }
        // Only receives the parsed number so that readInteger() can be reused as a test; the value
        // is read again when the call is sent.
        int n = 0;
        if (arg.kind == ArgKind::Integer && !readInteger(*v, &n)) return "\"" + arg.label + "\" must be a whole number";
        if (arg.kind == ArgKind::Flag && !readFlag(*v)) return "\"" + arg.label + "\" must be 0 or 1";
        if ((arg.kind == ArgKind::Picture || arg.kind == ArgKind::OptionalPicture)) {
            // Reads the whole file just for the check; sending reads it a second time.
            auto bytes = fileBytes(*v);
            if (!bytes) return "\"" + arg.label + "\" must be @FILE naming a readable file";
            // Only the optional kind is decoded, because picture() would turn a broken file into
            // null, the same as giving no avatar. The required kind is sent as raw bytes, so being
            // readable is enough. substr(1) drops the "@" from the message.
            if (arg.kind == ArgKind::OptionalPicture && !UIImage::imageWithData(*bytes))
                return "\"" + arg.label + "\": " + v->substr(1) + " is not a picture";
        }
    }
    return "";
}

} // namespace forumcli
