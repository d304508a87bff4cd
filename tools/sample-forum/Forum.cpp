/*
 * Answers a forum's API calls from sample data held in memory as one JSON document. load() merges
 * the data files into pristine_ and copies it to state_, which the handlers read and change and
 * reset() restores. handle() checks the api key, finds the handler by method name, takes mutex_,
 * resolves the session and turns away member calls without one, so handlers run one at a time and
 * can rely on their member existing. They pick records from state_, cut out the page asked for and
 * build the reply through threadJson, forumJson, postJson and userJson.
 */
#include "Forum.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <regex>
#include <set>

namespace sample_forum {

namespace {

// Merged in this order into one object, so a top-level key found in two files keeps the value of
// the later one.
const char* const kDataFiles[] = {"boards.json", "users.json", "threads.json", "messages.json"};

// Compact JSON. Bytes that are not valid UTF-8 become the replacement character; with the default
// handler dump() would throw and one bad field would cost the whole reply.
std::string dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The text form of a record value: numbers as decimal text, absent or null as "".
std::string text(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Booleans become "1" and "0", the form the replies use; a list or object falls through to its
    // JSON text.
    if (it->is_boolean()) return it->get<bool>() ? "1" : "0";
    return it->dump();
}

// Absent, null, "", 0, "0", false and "false" are off; anything else is on, even "no".
bool flag(const Json& object, const char* key) {
    std::string v = text(object, key);
    return !v.empty() && v != "0" && v != "false";
}

// Skips leading blanks and one sign and stops at the first other character, so " -12abc" gives -12
// and "abc" or "" gives 0.
long long number(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10 + (s[i] - '0');
        // Keeps the multiplication from overflowing: v is at most 10^12 before a step, so the
        // result stays near 10^13 at most, however many digits follow.
        if (v > 1'000'000'000'000LL) break;
    }
    return negative ? -v : v;
}

// Digits only, without sign or blanks, and at most 11 of them; "" is refused here, while number()
// reads it as 0.
bool isDecimal(std::string_view s) {
    return !s.empty() && s.size() < 12 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool containsNoCase(const std::string& haystack, const std::string& needle) {
    return lowerAscii(haystack).find(lowerAscii(needle)) != std::string::npos;
}

// Walks lists and objects to any depth and changes the strings in place; object keys are left
// alone.
void fillRoot(Json& value, const std::string& root) {
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        size_t pos;
        bool changed = false;
        // Each search starts again at the beginning of the string, so root must not contain
        // "{root}" itself, or the loop would not end.
        while ((pos = s.find("{root}")) != std::string::npos) {
            s.replace(pos, 6, root);
            changed = true;
        }
        if (changed) value = s;
    } else if (value.is_structured()) {
        for (auto& child : value)
            fillRoot(child, root);
    }
}

// Writers may not type markup of their own into a post: only what the server itself produces is markup.
std::string escapeMarkup(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Markup back to plain text for summaries and quotes.
std::string plainText(const std::string& markup) {
    // Breaks turn into a blank before the other tags are dropped, or the words on both sides would
    // run together. Line ends then fold into that blank: "a", a break, CR LF and "b" come out as
    // "a b".
    static const std::regex breaks(R"(<br\s*/?>)", std::regex::icase);
    static const std::regex tags(R"(<[^>]*>)");
    static const std::regex blanks(R"([ \t]*[\r\n]+[ \t]*)");
    std::string s = std::regex_replace(markup, breaks, " ");
    s = std::regex_replace(s, tags, "");
    s = std::regex_replace(s, blanks, " ");
    size_t start = s.find_first_not_of(' '), end = s.find_last_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start, end - start + 1);
}

// A post body as the forum sends it: a line break is "<br />" and a bare LF, as the real forum sends members'
// lines (the bodies of the sample data were written with CR LF after each break).
std::string sentMarkup(const std::string& markup) {
    // Only this exact sequence is rewritten; a lone CR LF or a break written differently is copied
    // byte for byte.
    static constexpr std::string_view kStored = "<br />\r\n";
    std::string out;
    out.reserve(markup.size());
    for (size_t i = 0; i < markup.size();) {
        if (markup.compare(i, kStored.size(), kStored) == 0) {
            out += "<br />\n";
            i += kStored.size();
        } else {
            out += markup[i++];
        }
    }
    return out;
}

// The first `units` UTF-16 units of a UTF-8 text, never splitting a character.
std::string cut(const std::string& s, size_t units) {
    // Steps over whole characters by their lead byte; a four-byte one counts as two units.
    // cut("abcdef", 4) gives "abcd...", and a four-byte character met with one unit left is kept
    // whole, one unit over. A text that fits gets no dots.
    size_t i = 0, counted = 0;
    while (i < s.size() && counted < units) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // A character whose bytes run past the end of the text is dropped.
        if (i + len > s.size()) break;
        counted += len == 4 ? 2 : 1;
        i += len;
    }
    return s.substr(0, i) + (i < s.size() ? "..." : "");
}

// Judges by the first bytes, not by the file name or the type the sender gives. contentType and
// extension are written only when the answer is true.
bool looksLikePicture(const std::string& bytes, std::string& contentType, std::string& extension) {
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8) {
        contentType = "image/jpeg";
        extension = "jpg";
        return true;
    }
    if (bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        contentType = "image/png";
        extension = "png";
        return true;
    }
    return false;
}

// A time as the forum shows it, in the city's time zone (UTC+8).
std::string forumTime(const std::string& seconds) {
    // gmtime_r works in UTC, so the eight hours are added beforehand and the machine's own time
    // zone plays no part: "0" gives "1970-01-01 08:00".
    std::time_t t = static_cast<std::time_t>(number(seconds)) + 8 * 3600;
    std::tm parts{};
    gmtime_r(&t, &parts);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &parts);
    return out;
}

// Session keys are unguessable: they are all a member's later calls need.
std::string newSessionKey() {
    // The random source is shared between calls, so the lock covers the draws from it.
    static std::mutex mutex;
    static std::random_device device; // the system's random source, not a seeded sequence
    static const char hex[] = "0123456789abcdef";
    std::lock_guard lock(mutex);
    std::string key;
    // Four draws of 32 bits, eight hex digits from each, make a key of 32 characters.
    for (int i = 0; i < 4; ++i) {
        unsigned bits = device();
        for (int j = 0; j < 8; ++j, bits >>= 4)
            key += hex[bits & 15];
    }
    return key;
}

// Ids in lists as texts, the lists a record needs present: the rest of the server can rely on both.
bool normalise(Json& data, std::string& error) {
    // Turns a missing or mistyped list into an empty one and numbers into texts, 12 into "12".
    // Handlers read the entries with get<std::string>(), which throws on a number.
    auto texts = [](Json& list) {
        if (!list.is_array()) list = Json::array();
        for (auto& v : list)
            if (!v.is_string()) v = v.dump();
    };
    // No member has an empty uid after this check, so user("") finds nobody, which is how a caller
    // without a session is told apart.
    for (auto& u : data["users"]) {
        if (!u.is_object() || text(u, "uid").empty() || text(u, "username").empty()) {
            error = "a member without uid or username in users.json";
            return false;
        }
        for (const char* key : {"friends", "favthreads", "favforums"})
            texts(u[key]);
    }
    for (auto& t : data["threads"]) {
        // Each thread needs its opening post: the first entry of "posts" is the thread's body, and
        // replies are counted from the second.
        if (!t.is_object() || text(t, "tid").empty() || !t.contains("posts") || !t["posts"].is_array() ||
            t["posts"].empty()) {
            error = "a thread without tid or posts in threads.json";
            return false;
        }
        texts(t["kinds"]);
        if (!t.contains("pictures") || !t["pictures"].is_array()) t["pictures"] = Json::array();
        // threadJson() and addVote() go through the options without a test of their own, so a poll
        // lacking the list is refused at load.
        if (t.contains("poll") &&
            (!t["poll"].is_object() || !t["poll"].contains("options") || !t["poll"]["options"].is_array())) {
            error = "thread " + text(t, "tid") + " has a poll without options";
            return false;
        }
    }
    for (auto& b : data["boards"])
        if (!b.contains("tags") || !b["tags"].is_array()) b["tags"] = Json::array();
    if (!data.contains("slides")) data["slides"] = Json::array();
    texts(data["slides"]);
    return true;
}

} // namespace

// What one call brings to its handler. It refers to the ApiCall without copying it, so it must not
// outlive handle().
struct Forum::Context {
    const ApiCall& call;
    std::string sessionUid; // the member the session key names, "" without a valid one

    // The first of repeated parameters wins and an absent one reads as ""; has() tells absent from
    // empty, which matters when a member clears the bio.
    std::string param(const char* name) const {
        for (const auto& [k, v] : call.params)
            if (k == name) return v;
        return {};
    }
    bool has(const char* name) const {
        return std::any_of(call.params.begin(), call.params.end(), [&](const auto& kv) { return kv.first == name; });
    }
    const FilePart* file(const char* name) const {
        for (const auto& f : call.files)
            if (f.name == name) return &f;
        return nullptr;
    }
    int page() const { return static_cast<int>(std::max(0LL, number(param("page")))); }
    // An absent, zero, negative or unreadable count gives the fallback, and a large one is held
    // down: "5000" gives 1000.
    int count(int fallback = 20) const {
        long long n = number(param("count"));
        return n <= 0 ? fallback : static_cast<int>(std::min(n, 1000LL));
    }
    // The reader a list is shown for: the session's member, else the "uid" given.
    std::string viewer() const { return sessionUid.empty() ? param("uid") : sessionUid; }
};

Forum::Forum(std::filesystem::path dataDir, std::string apiKey)
    : dataDir_(std::move(dataDir)), apiKey_(std::move(apiKey)) {
    // Keys are the method names callers send, matched exactly. The map is filled here and only
    // read later, which lets handle() search it before taking the lock. A method that acts for a
    // member must also be named in memberCalls there.
    handlers_ = {
        {"forum.getSlide_new", &Forum::getSlide},
        {"forum.getThreadByType", &Forum::getThreadByType},
        {"forum.getThread", &Forum::getThread},
        {"forum.getForumByType", &Forum::getForumByType},
        {"forum.getForum", &Forum::getForum},
        {"forum.getUserAndTypeForum", &Forum::getUserAndTypeForum},
        {"user.getUserInfoById", &Forum::getUserInfoById},
        {"forum.getPostListByTid", &Forum::getPostListByTid},
        {"forum.getPicListByTid", &Forum::getPicListByTid},
        {"forum.getthreadevent", &Forum::getThreadEvent},
        {"forum.getVoteThread", &Forum::getVoteThread},
        {"user.getThreadStatusById", &Forum::getThreadStatusById},
        {"user.getUserThread", &Forum::getUserThread},
        {"user.getUserFavForum", &Forum::getUserFavForum},
        {"user.getUserFavThread", &Forum::getUserFavThread},
        {"user.clientLogin", &Forum::clientLogin},
        {"user.clientRegister", &Forum::clientRegister},
        {"user.updateUserInfo", &Forum::updateUserInfo},
        {"forum.uploadDeviceToken", &Forum::uploadDeviceToken},
        {"forum.updateBadge", &Forum::updateBadge},
        {"user.addFeedBack", &Forum::addFeedBack},
        {"user.getUserMsgList", &Forum::getUserMsgList},
        {"user.getUserListByMsg", &Forum::getUserListByMsg},
        {"user.deleteUserMsg", &Forum::deleteUserMsg},
        {"user.deleteMsgById", &Forum::deleteMsgById},
        {"user.sendUserMsg", &Forum::sendUserMsg},
        {"user.addFriend", &Forum::addFriend},
        {"user.getFriends", &Forum::getFriends},
        {"user.updateUserFavThread", &Forum::updateUserFavThread},
        {"user.updateUserFavForum", &Forum::updateUserFavForum},
        {"forum.addVote", &Forum::addVote},
        {"forum.addPost_Pic", &Forum::addPostPic},
        {"forum.addPost_Msg", &Forum::addPostMsg},
    };
}

// Everything is built and checked in a local object first, so a failed load leaves the present
// state untouched and only fills error.
bool Forum::load(const std::string& root, std::string& error) {
    Json data = Json::object();
    for (const char* name : kDataFiles) {
        std::ifstream in(dataDir_ / name, std::ios::binary);
        if (!in) {
            error = "cannot read " + (dataDir_ / name).string();
            return false;
        }
        Json part = Json::parse(in, nullptr, false);
        if (part.is_discarded() || !part.is_object()) {
            error = (dataDir_ / name).string() + " is not a JSON object";
            return false;
        }
        for (auto& [key, value] : part.items())
            data[key] = value;
    }
    // Handlers iterate these lists without checking, so each must be present and an array, even if
    // empty.
    for (const char* key : {"groups", "boards", "users", "threads", "pms", "public"})
        if (!data.contains(key) || !data[key].is_array()) {
            error = std::string("the sample data has no \"") + key + "\" list";
            return false;
        }
    if (!normalise(data, error)) return false;
    // Must come before declarePictures(), which accepts only addresses that begin with the real
    // root.
    fillRoot(data, root);
    data["feedback"] = Json::array();
    data["statistics"] = Json::array();
    data["counters"] = Json::object();
    std::lock_guard lock(mutex_);
    // declarePictures() reads root_, so it is set first. pristine_ keeps the loaded data for
    // reset(); handlers change only state_.
    root_ = root;
    pristine_ = std::move(data);
    state_ = pristine_;
    declarePictures(pristine_);
    // Thumbnails are named by the lists (thumb=1) without appearing in the data.
    for (const auto& t : pristine_["threads"])
        for (const auto& p : t["pictures"])
            if (flag(p, "thumb")) declarePictures(Json(text(p, "attachment") + ".thumb.jpg"));
    return true;
}

// Copying pristine_ back drops new members, posts, uploads, votes and id counters alike. The
// sessions must go too: a key could name a member who no longer exists, and member calls
// dereference that record without a test.
void Forum::reset() {
    std::lock_guard lock(mutex_);
    state_ = pristine_;
    sessions_.clear();
    pictures_.clearStored();
}

void Forum::declarePictures(const Json& value) {
    if (value.is_string()) {
        static const std::regex picture(R"(((?:data/attachment|static/image)/[^'"\s<>?#]+\.(?:jpg|jpeg|png)))");
        const std::string& s = value.get_ref<const std::string&>();
        if (s.find(root_) == std::string::npos) return;
        for (std::sregex_iterator it(s.begin(), s.end(), picture), end; it != end; ++it) {
            // The expression finds only the path; it counts only if the root stands directly
            // before it. With a root of 10 characters and a path at position 25, characters 15 to
            // 24 must be the root.
            size_t at = static_cast<size_t>(it->position(1));
            if (at >= root_.size() && s.compare(at - root_.size(), root_.size(), root_) == 0)
                pictures_.declare((*it)[1]);
        }
    } else if (value.is_structured()) {
        for (const auto& child : value)
            declarePictures(child);
    }
}

// Runs one call from key check to reply. "0" answers a wrong key, an unknown method and a member
// call without a fitting session alike.
std::string Forum::handle(const ApiCall& call) {
    Context c{call, {}};
    std::string method = c.param("method");
    if (c.param("api_key") != apiKey_) return "0";
    auto it = handlers_.find(method);
    if (it == handlers_.end()) return "0";
    // Held until the handler returns: handlers take no lock themselves and work with pointers into
    // state_, which another call could otherwise invalidate.
    std::lock_guard lock(mutex_);
    // An unknown key is no error here; the call goes on as a guest's, and only the member calls
    // below turn it away.
    if (auto s = sessions_.find(c.param("session_key")); s != sessions_.end() && !c.param("session_key").empty())
        c.sessionUid = s->second;
    // Calls that act for a member need the member's session; the "uid" they name must be that member.
    static const std::set<std::string> memberCalls = {
        "user.getUserMsgList",     "user.getUserListByMsg", "user.deleteUserMsg",      "user.deleteMsgById",
        "user.sendUserMsg",        "user.addFriend",        "user.getFriends",         "user.updateUserFavThread",
        "user.updateUserFavForum", "user.updateUserInfo",   "forum.uploadDeviceToken", "forum.updateBadge",
        "forum.addVote",           "forum.addPost_Pic",     "forum.addPost_Msg"};
    // Past this test a member call has a sessionUid taken from an existing member, so its handler
    // may dereference user(c.sessionUid) directly.
    if (memberCalls.count(method)) {
        if (c.sessionUid.empty()) return "0";
        if (c.has("uid") && c.param("uid") != c.sessionUid) return "0";
    }
    return (this->*(it->second))(c);
}

// ---- lookups ----

Json* Forum::user(const std::string& uid) {
    // A linear search, first match. Callers may change the record through the pointer, but it
    // becomes invalid when its list grows or shrinks. The lookups below work the same way.
    for (auto& u : state_["users"])
        if (text(u, "uid") == uid) return &u;
    return nullptr;
}

Json* Forum::userByName(const std::string& name) {
    for (auto& u : state_["users"])
        if (text(u, "username") == name) return &u;
    return nullptr;
}

Json* Forum::thread(const std::string& tid) {
    for (auto& t : state_["threads"])
        if (text(t, "tid") == tid) return &t;
    return nullptr;
}

Json* Forum::board(const std::string& fid) {
    for (auto& b : state_["boards"])
        if (text(b, "fid") == fid) return &b;
    return nullptr;
}

Json* Forum::group(const std::string& fid) {
    for (auto& g : state_["groups"])
        if (text(g, "fid") == fid) return &g;
    return nullptr;
}

// Entries may be texts or numbers: normalise() turns the ids of the record lists into texts, but
// the choices of a poll's voters stay as the data gives them.
static bool listHas(const Json& list, const std::string& value) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(),
                       [&](const Json& v) { return (v.is_string() ? v.get<std::string>() : v.dump()) == value; });
}

bool Forum::isFavThread(const std::string& uid, const std::string& tid) {
    Json* u = uid.empty() ? nullptr : user(uid);
    return u && listHas((*u)["favthreads"], tid);
}

bool Forum::isFavForum(const std::string& uid, const std::string& fid) {
    Json* u = uid.empty() ? nullptr : user(uid);
    return u && listHas((*u)["favforums"], fid);
}

// Hands out the next id of one kind as text. With 1042 as the largest tid, the first call stores
// and returns 1043 and the next gives 1044 without another scan.
std::string Forum::newId(const char* counter) {
    // Ids continue after the largest one in the data, so a new record never collides with a sample one.
    Json& counters = state_["counters"];
    // The scan runs at the first use after load() or reset(). A deletion after that does not lower
    // the counter, so the number is not given out again.
    if (!counters.contains(counter)) {
        long long top = 0;
        auto scan = [&](const Json& list, const char* key) {
            for (const auto& item : list)
                top = std::max(top, number(text(item, key)));
        };
        std::string name = counter;
        if (name == "tid")
            scan(state_["threads"], "tid");
        else if (name == "pid") {
            for (const auto& t : state_["threads"])
                scan(t["posts"], "pid");
        } else if (name == "uid")
            scan(state_["users"], "uid");
        else if (name == "pmid") {
            scan(state_["pms"], "pmid");
            scan(state_["public"], "pmid");
        } else if (name == "aid") {
            for (const auto& t : state_["threads"])
                scan(t["pictures"], "aid");
        }
        // A name without a list to scan, such as "avatar", starts at 0, and its first id is 1.
        counters[counter] = top;
    }
    long long next = counters[counter].get<long long>() + 1;
    counters[counter] = next;
    return std::to_string(next);
}

// ---- records ----

Json Forum::threadJson(const Json& t, const std::string& viewerUid, bool showPic) {
    // Builds the record that thread lists, slides and the event share. viewerUid affects only
    // isfav and isvote; counts and flags are sent as text.
    Json out = Json::object();
    const std::string fid = text(t, "fid");
    Json* b = board(fid);
    out["fid"] = fid;
    out["fname"] = b ? text(*b, "name") : "";
    out["url"] = root_ + "forum.php?mod=viewthread&tid=" + text(t, "tid");
    bool hasChild = false;
    for (const auto& other : state_["boards"])
        if (text(other, "fup") == fid) hasChild = true;
    out["haschild"] = hasChild ? "1" : "0";
    out["tid"] = text(t, "tid");
    out["dateline"] = text(t, "dateline");
    out["views"] = text(t, "views");
    // The opening post is not a reply: five posts are four replies.
    size_t posts = t.contains("posts") ? t["posts"].size() : 0;
    out["replies"] = std::to_string(posts > 0 ? posts - 1 : 0);
    // A thread whose lists lag behind its posts (a count cached by the forum).
    if (!text(t, "listedReplies").empty()) out["replies"] = text(t, "listedReplies");
    out["authorid"] = text(t, "authorid");
    std::string cover = text(t, "cover");
    // Three answers: "" without a cover, the address, or "0" when there is a cover but the caller
    // wants no pictures.
    out["attachment"] = cover.empty() ? "" : showPic ? cover : "0";
    out["digest"] = flag(t, "digest") ? "1" : "0";
    out["highlight"] = flag(t, "highlight") ? "1" : "0";
    out["isfav"] = isFavThread(viewerUid, text(t, "tid")) ? "1" : "0";
    out["subject"] = text(t, "subject");
    Json* author = user(text(t, "authorid"));
    out["author"] = author ? text(*author, "username") : "";
    std::string summary = text(t, "summary");
    // Without a written summary the opening post supplies one, freed of markup first so the cut at
    // 60 units cannot split a tag.
    if (summary.empty() && posts > 0) summary = cut(plainText(text(t["posts"][0], "message")), 60);
    out["message"] = summary;
    std::string tag;
    if (b && b->contains("tags"))
        for (const auto& tg : (*b)["tags"])
            if (text(tg, "typeid") == text(t, "typeid") && !text(t, "typeid").empty()) tag = text(tg, "typename");
    out["tag"] = tag;
    if (t.contains("poll")) {
        const Json& poll = t["poll"];
        long long votes = 0;
        Json options = Json::array();
        // An option's count is the figure stored with it plus the voters recorded here: a stored 3
        // and two voters give 5. addVote() therefore adds only the voter and leaves the stored
        // figure alone.
        const Json& voters = poll.contains("voters") ? poll["voters"] : Json::object();
        for (const auto& o : poll["options"]) {
            long long n = number(text(o, "poll"));
            std::string oid = text(o, "oid");
            bool mine = false;
            for (const auto& [uid, chosen] : voters.items()) {
                if (listHas(chosen, oid)) {
                    ++n;
                    mine = mine || uid == viewerUid;
                }
            }
            // A voter with two choices counts once for each, so the total counts votes, not
            // people.
            votes += n;
            options.push_back({{"oid", oid},
                               {"option", text(o, "option")},
                               {"poll", std::to_string(n)},
                               {"isvote", mine ? "1" : "0"}});
        }
        out["votes"] = std::to_string(votes);
        if (!flag(poll, "closed")) out["status"] = "1"; // absent once the poll has ended
        out["options"] = options;
        out["ismult"] = flag(poll, "ismult") ? "1" : "0";
    } else {
        out["votes"] = "0";
        out["options"] = Json::array();
        out["ismult"] = "0";
    }
    out["power"] = text(t, "power").empty() ? "0" : text(t, "power");
    return out;
}

// Cuts one page out of a finished, ordered list: page 2 of 20 is entries 40 to 59. A page past the
// end is an empty list, not an error. Only the threads on the page are converted.
Json Forum::threadList(const std::vector<const Json*>& threads, Context& c, bool showPic) {
    Json out = Json::array();
    const size_t count = static_cast<size_t>(c.count());
    const size_t start = static_cast<size_t>(c.page()) * count;
    for (size_t i = start; i < threads.size() && i < start + count; ++i)
        out.push_back(threadJson(*threads[i], c.viewer(), showPic));
    return out;
}

std::string Forum::pageOf(const std::vector<const Json*>& threads, Context& c) {
    // Pictures are shown unless the caller sends exactly "0"; leaving the parameter out shows
    // them.
    bool showPic = c.param("is_showpic") != "0";
    return dump(threadList(threads, c, showPic));
}

Json Forum::forumJson(const Json& f, const std::string& viewerUid) {
    const std::string fid = text(f, "fid");
    // A group or board counts its own threads and those of every board below it.
    std::vector<const Json*> family = {&f};
    // family grows while it is walked, so boards below boards are found level by level; an index
    // is used because push_back may move the elements. A group with boards A and B, and C below A,
    // gives four members. The fup links must not form a circle, or the walk would not end.
    for (size_t i = 0; i < family.size(); ++i)
        for (const auto& b : state_["boards"])
            if (text(b, "fup") == text(*family[i], "fid")) family.push_back(&b);
    long long threads = 0, posts = 0;
    for (const Json* member : family) {
        // The extra figures come on top of the threads and posts actually held in state_.
        threads += number(text(*member, "extra_threads"));
        posts += number(text(*member, "extra_posts"));
        for (const auto& t : state_["threads"])
            if (text(t, "fid") == text(*member, "fid")) {
                ++threads;
                posts += static_cast<long long>(t["posts"].size());
            }
    }
    Json out = Json::object();
    out["fid"] = fid;
    out["name"] = text(f, "name");
    out["threads"] = std::to_string(threads);
    out["posts"] = std::to_string(posts);
    out["todayposts"] = text(f, "todayposts").empty() ? "0" : text(f, "todayposts");
    out["isrecomm"] = flag(f, "isrecomm") ? "1" : "0";
    out["isfav"] = isFavForum(viewerUid, fid) ? "1" : "0";
    out["haschild"] = family.size() > 1 ? "1" : "0";
    out["tags"] = f.contains("tags") ? f["tags"] : Json::array();
    return out;
}

// position is the post's place in the whole thread, from 1, not its place on the page; only the
// opening post is sent with the subject. total is passed in because it depends on the filter
// getPostListByTid() applied.
Json Forum::postJson(const Json& t, const Json& p, size_t position, const std::string& total) {
    Json out = Json::object();
    Json* author = user(text(p, "authorid"));
    out["tid"] = text(t, "tid");
    out["pid"] = text(p, "pid");
    out["subject"] = position == 1 ? text(t, "subject") : "";
    out["message"] = sentMarkup(text(p, "message"));
    out["total"] = total;
    out["first"] = position == 1 ? "1" : "0";
    out["position"] = std::to_string(position);
    out["author"] = author ? text(*author, "username") : "";
    out["authorid"] = text(p, "authorid");
    out["avatar"] = author ? text(*author, "avatar") : "";
    out["dateline"] = text(p, "dateline");
    out["quote"] = text(p, "quote");
    return out;
}

Json Forum::userJson(const Json& u, bool own) {
    Json out = Json::object();
    // Only the keys listed here are copied, so the password in the same record is not part of the
    // reply; a new field has to be added here to be sent.
    for (const char* key : {"uid", "username", "nickname", "gender", "regdate", "lastpost", "posts", "oltime",
                            "credits", "email", "bday", "bio", "avatar", "area", "groupid", "power", "ismobile"}) {
        if (std::string(key) == "email" && !own) continue; // a member's address is for the member only
        out[key] = text(u, key);
    }
    out["favthreads"] = std::to_string(u.contains("favthreads") ? u["favthreads"].size() : 0);
    out["favforums"] = std::to_string(u.contains("favforums") ? u["favforums"].size() : 0);
    // Counted afresh each time; getUserMsgList() lowers the figure by clearing "new".
    long long unread = 0;
    for (const auto& pm : state_["pms"])
        if (text(pm, "to") == text(u, "uid") && flag(pm, "new")) ++unread;
    out["msgs"] = std::to_string(unread);
    return out;
}

// ---- reads ----

std::string Forum::getSlide(Context& c) {
    Json out = Json::array();
    // Read directly instead of through Context::count(), so an explicit 0 means none; without the
    // parameter the limit is 5.
    long long count = c.has("count") ? number(c.param("count")) : 5;
    for (const auto& tid : state_["slides"]) {
        if (static_cast<long long>(out.size()) >= count) break;
        if (Json* t = thread(tid.get<std::string>())) out.push_back(threadJson(*t, c.viewer(), true));
    }
    // An empty result is "0" here, where pageOf() would send an empty list.
    return out.empty() ? "0" : dump(out);
}

std::string Forum::getThreadByType(Context& c) {
    const std::string type = c.param("type");
    std::vector<const Json*> list;
    if (type == "new") {
        // A thread belongs to the feed unless its newFeed is off; one without the key is in.
        for (const auto& t : state_["threads"])
            if (!t.contains("newFeed") || flag(t, "newFeed")) list.push_back(&t);
        // Stable, so threads of the same second keep the order of the data.
        std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
            return number(text(*a, "dateline")) > number(text(*b, "dateline"));
        });
    } else if (type == "fav") {
        Json* u = user(c.viewer());
        if (!u) return "0";
        for (const auto& tid : (*u)["favthreads"])
            if (Json* t = thread(tid.get<std::string>())) list.push_back(t);
    } else if (type == "index" || type == "hot" || type == "img" || type == "event" || type == "recom") {
        for (const auto& t : state_["threads"])
            if (t.contains("kinds") && listHas(t["kinds"], type)) list.push_back(&t);
        // Only "hot" is reordered, most posts first; the other kinds keep the order of the data.
        if (type == "hot")
            std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
                return a->at("posts").size() > b->at("posts").size();
            });
    } else {
        return "0";
    }
    return pageOf(list, c);
}

std::string Forum::getThread(Context& c) {
    // A board and a keyword may be given alone or together, and then both must fit. Neither, or an
    // unknown board, is refused, while a search without hits gives an empty list.
    const std::string fid = c.param("fid"), keyword = c.param("k"), type = c.param("type");
    if (fid.empty() && keyword.empty()) return "0";
    if (!fid.empty() && !board(fid)) return "0";
    std::vector<const Json*> list;
    for (const auto& t : state_["threads"]) {
        if (!fid.empty() && text(t, "fid") != fid) continue;
        // A hit in the subject or the opening post is enough; replies are not searched. Markup is
        // removed first so a keyword does not match inside a tag.
        if (!keyword.empty() && !containsNoCase(text(t, "subject"), keyword) &&
            !(!t["posts"].empty() && containsNoCase(plainText(text(t["posts"][0], "message")), keyword)))
            continue;
        if (type == "top" && !flag(t, "top")) continue;
        if (type == "essence" && !flag(t, "digest")) continue;
        list.push_back(&t);
    }
    // The time of the latest reply, or of the opening post while there is none; addPostMsg()
    // appends, so the last entry is the newest.
    auto last = [](const Json* t) {
        const Json& posts = t->at("posts");
        return posts.empty() ? number(text(*t, "dateline")) : number(text(posts.back(), "dateline"));
    };
    if (type == "new")
        std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
            return number(text(*a, "dateline")) > number(text(*b, "dateline"));
        });
    else // the board's own order: pinned threads first, then by the latest reply
        std::stable_sort(list.begin(), list.end(), [&](const Json* a, const Json* b) {
            // The pinned state decides first; time is compared only between two threads of the
            // same state, which keeps the order consistent for the sort.
            if (flag(*a, "top") != flag(*b, "top")) return flag(*a, "top");
            return last(a) > last(b);
        });
    return pageOf(list, c);
}

std::string Forum::getForumByType(Context& c) {
    const std::string type = c.param("type");
    if (type != "hot" && type != "recom") return "0";
    Json out = Json::array();
    std::vector<const Json*> boards;
    // The caller's "recom" stands for the "isrecomm" field of a board; "hot" has the same name in
    // both.
    for (const auto& b : state_["boards"])
        if (flag(b, type == "hot" ? "hot" : "isrecomm")) boards.push_back(&b);
    const size_t count = static_cast<size_t>(c.count()), start = static_cast<size_t>(c.page()) * count;
    for (size_t i = start; i < boards.size() && i < start + count; ++i)
        out.push_back(forumJson(*boards[i], c.viewer()));
    return dump(out);
}

std::string Forum::getForum(Context& c) {
    const std::string fup = c.param("fup"), keyword = c.param("k");
    Json out = Json::array();
    // Without a parent or keyword the reply is the top level, the groups. A parent gives the
    // boards directly below it, a keyword the matching boards anywhere, and both together the
    // overlap. None of these is paged.
    if (fup.empty() && keyword.empty()) {
        for (const auto& g : state_["groups"])
            out.push_back(forumJson(g, c.viewer()));
        return dump(out);
    }
    // An unknown parent gives "0"; a known one without boards gives an empty list.
    if (!fup.empty() && !group(fup) && !board(fup)) return "0";
    for (const auto& b : state_["boards"]) {
        if (!fup.empty() && text(b, "fup") != fup) continue;
        if (!keyword.empty() && !containsNoCase(text(b, "name"), keyword)) continue;
        out.push_back(forumJson(b, c.viewer()));
    }
    return dump(out);
}

std::string Forum::getUserAndTypeForum(Context& c) {
    Json out = Json::array();
    // Favourites come first, then recommended boards. A board that is both appears once, at its
    // favourite place.
    std::set<std::string> seen;
    Json* u = user(c.viewer());
    if (u)
        for (const auto& fid : (*u)["favforums"])
            if (Json* b = board(fid.get<std::string>()); b && seen.insert(text(*b, "fid")).second)
                out.push_back(forumJson(*b, c.viewer()));
    // The flag is tested first so that only boards actually sent enter seen.
    for (const auto& b : state_["boards"])
        if (flag(b, "isrecomm") && seen.insert(text(b, "fid")).second) out.push_back(forumJson(b, c.viewer()));
    return dump(out);
}

std::string Forum::getUserInfoById(Context& c) {
    Json* u = user(c.param("uid"));
    if (!u) return "0";
    // The e-mail address is included only if the session belongs to the member asked about.
    return dump(userJson(*u, c.sessionUid == c.param("uid")));
}

bool Forum::mayRead(const Json& t, const Context& c) {
    // A thread without a power is open to everyone. Otherwise the session's member needs at least
    // that number: 20 admits 20 and 30 but not 10. A "uid" in the call does not count, since it
    // proves nothing.
    const long long needed = number(text(t, "power"));
    if (needed <= 0) return true;
    Json* reader = user(c.sessionUid);
    return reader && number(text(*reader, "power")) >= needed;
}

std::string Forum::getPostListByTid(Context& c) {
    Json* t = thread(c.param("tid"));
    if (!t || !mayRead(*t, c)) return "0";
    // A thread the lists still show whose posts are gone.
    if (flag(*t, "emptyPosts")) return dump(Json{{"total", "0"}, {"posts", Json::array()}});
    // Here "uid" filters by author instead of naming the reader.
    const std::string onlyUid = c.param("uid");
    std::vector<std::pair<size_t, const Json*>> posts;
    size_t position = 0;
    for (const auto& p : (*t)["posts"]) {
        // Counted before the filter, so posts keep their place in the thread: an author of the
        // 1st, 4th and 7th post gets positions 1, 4 and 7 and a total of 3.
        ++position;
        if (onlyUid.empty() || text(p, "authorid") == onlyUid) posts.emplace_back(position, &p);
    }
    // Only the first page counts as a view, so paging on does not raise the number again.
    if (c.page() == 0) (*t)["views"] = std::to_string(number(text(*t, "views")) + 1);
    const std::string total = std::to_string(posts.size());
    Json out = {{"total", total}, {"posts", Json::array()}};
    const size_t count = static_cast<size_t>(c.count(10)), start = static_cast<size_t>(c.page()) * count;
    for (size_t i = start; i < posts.size() && i < start + count; ++i)
        out["posts"].push_back(postJson(*t, *posts[i].second, posts[i].first, total));
    return dump(out);
}

std::string Forum::getPicListByTid(Context& c) {
    Json* t = thread(c.param("tid"));
    if (!t || !mayRead(*t, c)) return "0";
    const bool thumb = c.param("thumb") == "1";
    Json out = Json::array();
    if (t->contains("pictures"))
        for (const auto& p : (*t)["pictures"]) {
            std::string url = text(p, "attachment");
            // The suffix must match the one load() declares. A picture without a thumbnail is sent
            // at its full address even when thumbnails are wanted.
            if (thumb && flag(p, "thumb")) url += ".thumb.jpg";
            out.push_back({{"aid", text(p, "aid")},
                           {"filename", text(p, "filename")},
                           {"filesize", text(p, "filesize")},
                           {"attachment", url},
                           {"dateline", text(p, "dateline")}});
        }
    return dump(out);
}

std::string Forum::getThreadEvent(Context& c) {
    Json out = Json::array();
    if (Json* t = thread(text(state_, "event"))) out.push_back(threadJson(*t, c.viewer(), true));
    return dump(out);
}

std::string Forum::getVoteThread(Context& c) {
    std::vector<const Json*> list;
    // Closed polls are included; threadJson() shows their end by leaving status out.
    for (const auto& t : state_["threads"])
        if (t.contains("poll")) list.push_back(&t);
    std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
        return number(text(*a, "dateline")) > number(text(*b, "dateline"));
    });
    return dump(threadList(list, c, true));
}

std::string Forum::getThreadStatusById(Context& c) {
    Json* t = thread(c.param("tid"));
    if (!t) return "0";
    // The real number of replies, not the "listedReplies" figure that thread lists may show.
    size_t posts = (*t)["posts"].size();
    return dump(Json{{"tid", text(*t, "tid")},
                     {"replies", std::to_string(posts > 0 ? posts - 1 : 0)},
                     {"views", text(*t, "views")},
                     {"isfav", isFavThread(c.sessionUid, text(*t, "tid")) ? "1" : "0"}});
}

std::string Forum::getUserThread(Context& c) {
    const std::string uid = c.param("uid"), type = c.param("type");
    if (!user(uid) || (type != "created" && type != "replied")) return "0";
    std::vector<const Json*> list;
    for (const auto& t : state_["threads"]) {
        const Json& posts = t["posts"];
        // "replied" looks from the second post on, so opening a thread is not replying to it,
        // though an author who answers later is in both lists. The offset is 0 for a thread
        // without posts, where a step of 1 would leave the range.
        bool mine = type == "created" ? text(t, "authorid") == uid
                                      : std::any_of(posts.begin() + (posts.empty() ? 0 : 1), posts.end(),
                                                    [&](const Json& p) { return text(p, "authorid") == uid; });
        if (mine) list.push_back(&t);
    }
    std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
        return number(text(*a, "dateline")) > number(text(*b, "dateline"));
    });
    return pageOf(list, c);
}

std::string Forum::getUserFavForum(Context& c) {
    Json* u = user(c.param("uid"));
    if (!u) return "0";
    std::vector<const Json*> boards;
    // Boards that are gone are dropped before the page is cut, so they do not shorten it.
    for (const auto& fid : (*u)["favforums"])
        if (Json* b = board(fid.get<std::string>())) boards.push_back(b);
    Json out = Json::array();
    const size_t count = static_cast<size_t>(c.count()), start = static_cast<size_t>(c.page()) * count;
    for (size_t i = start; i < boards.size() && i < start + count; ++i)
        out.push_back(forumJson(*boards[i], c.viewer()));
    return dump(out);
}

std::string Forum::getUserFavThread(Context& c) {
    Json* u = user(c.param("uid"));
    if (!u) return "0";
    std::vector<const Json*> list;
    for (const auto& tid : (*u)["favthreads"])
        if (Json* t = thread(tid.get<std::string>())) list.push_back(t);
    return pageOf(list, c);
}

// ---- account ----

std::string Forum::clientLogin(Context& c) {
    Json* u = userByName(c.param("username"));
    // An unknown name and a wrong password get the same answer. An empty password is refused
    // before the comparison, since a record without one also reads as "".
    if (!u || c.param("userpass").empty() || text(*u, "password") != c.param("userpass"))
        return dump(Json{{"result", "0"}});
    const std::string key = newSessionKey();
    // Each login adds a key; earlier keys of the same member keep working.
    sessions_[key] = text(*u, "uid");
    Json out = {{"result", "1"}};
    const Json profile = userJson(*u, true);
    for (const auto& [k, v] : profile.items())
        out[k] = v;
    out["session_key"] = key;
    return dump(out);
}

// The result is 1 for registered and signed in, 0 for unusable input, 2 for a taken name, 3 for a
// taken address and 4 for a device already used.
std::string Forum::clientRegister(Context& c) {
    const std::string name = c.param("username"), pass = c.param("userpass"), email = c.param("email");
    // The device the transport names comes last; the caller's own "deviceid" text comes first.
    std::vector<std::string> devices;
    for (const auto& [k, v] : c.call.params)
        if (k == "deviceid") devices.push_back(v);
    // The caller's own text comes first and is the same on every device; only a second one names the device.
    const std::string device = devices.size() >= 2 ? devices.back() : std::string();
    static const std::regex mail(R"([^@\s]+@[^@\s]+\.[^@\s]+)");
    // size() counts bytes, so 45 allows 15 Chinese characters of three bytes each. The address
    // must match as a whole: no blanks, one @ and a dot in the part after it.
    if (name.empty() || name.size() > 45 || pass.size() < 6 || !std::regex_match(email, mail))
        return dump(Json{{"result", "0"}});
    if (userByName(name)) return dump(Json{{"result", "2"}});
    for (const auto& u : state_["users"]) {
        // Addresses are compared without regard to case, names above exactly. An empty device is
        // not compared, so members without one do not block each other.
        if (lowerAscii(text(u, "email")) == lowerAscii(email)) return dump(Json{{"result", "3"}});
        if (!device.empty() && text(u, "regdevice") == device) return dump(Json{{"result", "4"}});
    }
    // Taken only after the checks, so a refused registration uses up no number.
    std::string uid = newId("uid");
    Json u = {{"uid", uid},
              {"username", name},
              {"password", pass},
              {"email", email},
              {"nickname", name},
              {"gender", "0"},
              {"regdate", std::to_string(now())},
              {"lastpost", "0"},
              {"posts", "0"},
              {"oltime", "0"},
              {"credits", "0"},
              {"bday", ""},
              {"bio", ""},
              {"avatar", root_ + "data/attachment/avatar/noavatar_middle.png"},
              {"area", ""},
              {"groupid", "10"},
              {"power", "10"},
              {"ismobile", "1"},
              {"regdevice", device},
              {"friends", Json::array()},
              {"favthreads", Json::array()},
              {"favforums", Json::array()}};
    state_["users"].push_back(u);
    const std::string key = newSessionKey();
    sessions_[key] = uid;
    Json out = {{"result", "1"}};
    const Json profile = userJson(u, true);
    for (const auto& [k, v] : profile.items())
        out[k] = v;
    out["session_key"] = key;
    return dump(out);
}

std::string Forum::updateUserInfo(Context& c) {
    Json* u = user(c.sessionUid);
    if (!u) return "0";
    const FilePart* avatar = c.file("avatar");
    if (!c.has("bio") && !avatar) return "0";
    std::string contentType, extension;
    // The picture is checked before anything is stored, so a refused one leaves the bio as it was.
    if (avatar && !looksLikePicture(avatar->data, contentType, extension)) return "0";
    if (c.has("bio")) (*u)["bio"] = c.param("bio");
    if (avatar) {
        // As the forum does, a member keeps the avatar's address and the new picture is served there; only a
        // member without one gets a new address.
        const std::string current = text(*u, "avatar");
        std::string path;
        // The part of the address after the root is the path to store under. The content type
        // comes from the new bytes, so it may differ from the extension an old path keeps.
        if (current.size() > root_.size() && current.compare(0, root_.size(), root_) == 0)
            path = current.substr(root_.size());
        else
            path = "data/attachment/avatar/upload/" + c.sessionUid + "_" + newId("avatar") + "." + extension;
        pictures_.store(path, {contentType, avatar->data});
        (*u)["avatar"] = root_ + path;
    }
    return "1";
}

std::string Forum::uploadDeviceToken(Context& c) {
    const std::string token = c.param("token");
    static const std::regex hex("[0-9a-fA-F]{8,200}");
    if (!std::regex_match(token, hex)) return "0";
    (*user(c.sessionUid))["devicetoken"] = token;
    return "1";
}

std::string Forum::updateBadge(Context& c) {
    const std::string badge = c.param("badge");
    // At most 11 digits and no sign; the text is stored as sent, leading zeros included.
    if (!isDecimal(badge)) return "0";
    (*user(c.sessionUid))["badge"] = badge;
    return "1";
}

std::string Forum::addFeedBack(Context& c) {
    // Open to guests, unlike the calls in memberCalls; without a session the message is kept with
    // an empty uid.
    const std::string message = c.param("message");
    if (message.empty()) return "0";
    // Only a session says who wrote it; a bare "uid" is anyone's claim.
    state_["feedback"].push_back({{"uid", c.sessionUid}, {"message", message}, {"dateline", std::to_string(now())}});
    return "1";
}

// ---- messages and friends ----

std::string Forum::getUserMsgList(Context& c) {
    // Without "fuid" the reply holds the public messages; with it, the private ones between the
    // two members in either direction. talks points into state_ so that messages can be marked as
    // read below.
    const std::string me = c.sessionUid, partner = c.param("fuid");
    std::vector<Json*> talks;
    if (partner.empty()) {
        for (auto& pm : state_["public"])
            talks.push_back(&pm);
    } else {
        if (!user(partner)) return "0";
        for (auto& pm : state_["pms"]) {
            const std::string from = text(pm, "from"), to = text(pm, "to");
            if ((from == me && to == partner) || (from == partner && to == me)) talks.push_back(&pm);
        }
    }
    std::stable_sort(talks.begin(), talks.end(), [](const Json* a, const Json* b) {
        return number(text(*a, "dateline")) < number(text(*b, "dateline"));
    });
    // Page 0 is the newest page, its messages oldest first, as a conversation reads: paging goes back in time.
    Json out = Json::array();
    // With 25 messages and 10 a page, page 0 is 15 to 24, page 1 is 5 to 14, page 2 is 0 to 4 and
    // page 3 is empty. The two conditions keep the unsigned subtractions from wrapping.
    const size_t count = static_cast<size_t>(c.count()), skipped = static_cast<size_t>(c.page()) * count;
    const size_t end = skipped < talks.size() ? talks.size() - skipped : 0;
    const size_t start = end > count ? end - count : 0;
    for (size_t i = start; i < end; ++i) {
        Json& pm = *talks[i];
        Json* sender = user(text(pm, "from"));
        out.push_back({{"pmid", text(pm, "pmid")},
                       {"uid", text(pm, "from")},
                       {"username", sender ? text(*sender, "username") : ""},
                       {"avatar", sender ? text(*sender, "avatar") : ""},
                       {"message", text(pm, "message")},
                       {"dateline", text(pm, "dateline")},
                       {"new", flag(pm, "new") ? "1" : "0"}});
        // Done after the record is copied, so this reply still shows "new" as 1 and the next one
        // 0. Only messages to the caller change; a sender reading the talk marks nothing.
        if (text(pm, "to") == me) pm["new"] = "0"; // read now
    }
    return dump(out);
}

std::string Forum::getUserListByMsg(Context& c) {
    const std::string me = c.sessionUid;
    // Gathers the messages with one partner, in both directions. last starts at -1 so that even a
    // message with time 0 replaces it.
    struct Conversation {
        std::string partner;
        long long count = 0;
        long long last = -1;
        std::string lastMessage;
    };
    std::vector<Conversation> conversations;
    for (const auto& pm : state_["pms"]) {
        const std::string from = text(pm, "from"), to = text(pm, "to");
        if (from != me && to != me) continue;
        const std::string partner = from == me ? to : from;
        auto it = std::find_if(conversations.begin(), conversations.end(),
                               [&](const Conversation& cv) { return cv.partner == partner; });
        if (it == conversations.end()) it = conversations.insert(conversations.end(), Conversation{partner, 0, -1, {}});
        ++it->count;
        long long when = number(text(pm, "dateline"));
        // With equal times the later entry in the data wins; sendUserMsg() appends, so that is the
        // one sent last.
        if (when >= it->last) {
            it->last = when;
            it->lastMessage = text(pm, "message");
        }
    }
    std::stable_sort(conversations.begin(), conversations.end(),
                     [](const Conversation& a, const Conversation& b) { return a.last > b.last; });
    Json out = Json::array();
    const size_t count = static_cast<size_t>(c.count()), start = static_cast<size_t>(c.page()) * count;
    for (size_t i = start; i < conversations.size() && i < start + count; ++i) {
        const Conversation& cv = conversations[i];
        Json* u = user(cv.partner);
        out.push_back({{"uid", cv.partner},
                       {"avatar", u ? text(*u, "avatar") : ""},
                       {"nickname", u ? text(*u, "nickname") : ""},
                       {"username", u ? text(*u, "username") : ""},
                       {"msgs", std::to_string(cv.count)},
                       {"lastmessage", cut(plainText(cv.lastMessage), 40)},
                       {"lasttime", std::to_string(cv.last)}});
    }
    return dump(out);
}

std::string Forum::deleteUserMsg(Context& c) {
    const std::string me = c.sessionUid, partner = c.param("fuid");
    if (partner.empty()) return "0";
    Json& pms = state_["pms"];
    // Rebuilding the list avoids erasing while iterating. Each message is stored once for both
    // members, so the talk disappears for the partner too.
    Json kept = Json::array();
    bool removed = false;
    for (auto& pm : pms) {
        const std::string from = text(pm, "from"), to = text(pm, "to");
        if ((from == me && to == partner) || (from == partner && to == me))
            removed = true;
        else
            kept.push_back(pm);
    }
    pms = kept;
    return removed ? "1" : "0";
}

std::string Forum::deleteMsgById(Context& c) {
    const std::string me = c.sessionUid, pmid = c.param("pmid");
    Json& pms = state_["pms"];
    for (auto it = pms.begin(); it != pms.end(); ++it) {
        if (text(*it, "pmid") != pmid) continue;
        // Either the sender or the receiver may delete, and the message is then gone for both.
        if (text(*it, "from") != me && text(*it, "to") != me) return "0"; // someone else's message
        // erase() invalidates the iterator, hence the return straight after it.
        pms.erase(it);
        return "1";
    }
    return "0";
}

std::string Forum::sendUserMsg(Context& c) {
    const std::string partner = c.param("fuid"), message = c.param("message");
    if (!user(partner) || partner == c.sessionUid || message.empty()) return "0";
    // Angle brackets are escaped when stored, so replies can send the text as it is. "new" stays
    // "1" until the receiver reads the message through getUserMsgList().
    state_["pms"].push_back({{"pmid", newId("pmid")},
                             {"from", c.sessionUid},
                             {"to", partner},
                             {"message", escapeMarkup(message)},
                             {"dateline", std::to_string(now())},
                             {"new", "1"}});
    return "1";
}

std::string Forum::addFriend(Context& c) {
    // "1" added, "-2" no such member, "-3" already a friend or oneself (the client reads "-3" as "already friends").
    const std::string other = c.param("fuid");
    if (other == c.sessionUid) return "-3";
    if (!user(other)) return "-2";
    // One-sided: only the caller's list gets the entry.
    Json& friends = (*user(c.sessionUid))["friends"];
    if (listHas(friends, other)) return "-3";
    friends.push_back(other);
    return "1";
}

std::string Forum::getFriends(Context& c) {
    Json out = Json::array();
    // Ids without a member are left out. Names and avatars come from the current records, so
    // changes show at once.
    for (const auto& fuid : (*user(c.sessionUid))["friends"]) {
        Json* f = user(fuid.get<std::string>());
        if (!f) continue;
        out.push_back({{"fuid", text(*f, "uid")},
                       {"funame", text(*f, "username")},
                       {"avatar", text(*f, "avatar")},
                       {"last_broadcast", text(*f, "last_broadcast")}});
    }
    return dump(out);
}

// ---- favourites, votes, posting ----

std::string Forum::updateUserFavThread(Context& c) {
    // "1" means the list changed. "0" covers an unknown thread or action, adding one already there
    // and deleting one that is not.
    const std::string tid = c.param("tid"), action = c.param("action");
    if (!thread(tid)) return "0";
    Json& favs = (*user(c.sessionUid))["favthreads"];
    if (action == "add") {
        if (listHas(favs, tid)) return "0";
        favs.push_back(tid);
        return "1";
    }
    if (action == "delete") {
        // Adding refuses duplicates, so removing the first match is enough.
        for (auto it = favs.begin(); it != favs.end(); ++it)
            if (it->get<std::string>() == tid) {
                favs.erase(it);
                return "1";
            }
    }
    return "0";
}

std::string Forum::updateUserFavForum(Context& c) {
    const std::string fid = c.param("fid"), action = c.param("action");
    if (!board(fid)) return "0";
    Json& favs = (*user(c.sessionUid))["favforums"];
    if (action == "add") {
        if (listHas(favs, fid)) return "0";
        favs.push_back(fid);
        return "1";
    }
    if (action == "delete") {
        for (auto it = favs.begin(); it != favs.end(); ++it)
            if (it->get<std::string>() == fid) {
                favs.erase(it);
                return "1";
            }
    }
    return "0";
}

std::string Forum::addVote(Context& c) {
    Json* t = thread(c.param("tid"));
    if (!t || !t->contains("poll")) return "0";
    Json& poll = (*t)["poll"];
    if (flag(poll, "closed")) return "0";
    if (!poll.contains("voters")) poll["voters"] = Json::object();
    // One vote per member, since voters is keyed by uid; a second attempt has its own answer, "2".
    if (poll["voters"].contains(c.sessionUid)) return "2";
    std::vector<std::string> chosen;
    const std::string oids = c.param("oids");
    // Splits at commas and ignores empty and repeated ids: "3,,5,3" gives 3 and 5. For "3,5" the
    // last round sets pos to 4, past the size of 3, which ends the loop.
    size_t pos = 0;
    while (pos <= oids.size()) {
        size_t comma = oids.find(',', pos);
        if (comma == std::string::npos) comma = oids.size();
        std::string oid = oids.substr(pos, comma - pos);
        if (!oid.empty() && std::find(chosen.begin(), chosen.end(), oid) == chosen.end()) chosen.push_back(oid);
        pos = comma + 1;
    }
    if (chosen.empty() || (chosen.size() > 1 && !flag(poll, "ismult"))) return "0";
    // All ids are checked before the vote is stored, so one unknown option refuses the whole vote.
    for (const auto& oid : chosen) {
        bool known = std::any_of(poll["options"].begin(), poll["options"].end(),
                                 [&](const Json& o) { return text(o, "oid") == oid; });
        if (!known) return "0";
    }
    poll["voters"][c.sessionUid] = chosen;
    return "1";
}

// First half of posting a picture: the upload is stored and recorded under a new id, and
// addPostMsg() attaches it when picinfo names that id.
std::string Forum::addPostPic(Context& c) {
    const FilePart* pic = c.file("pic");
    std::string contentType, extension;
    if (!pic || !looksLikePicture(pic->data, contentType, extension)) return dump(Json{{"result", "0"}});
    const std::string aid = newId("aid");
    const std::string path = "data/attachment/forum/upload/" + aid + "." + extension;
    pictures_.store(path, {contentType, pic->data});
    Json& uploads = state_["uploads"];
    // "uid" ties the upload to its sender and "used" lets a post take it once; addPostMsg() checks
    // both.
    uploads[aid] = {{"aid", aid},
                    {"uid", c.sessionUid},
                    {"filename", pic->filename.empty() ? "pic.jpg" : pic->filename},
                    {"filesize", std::to_string(pic->data.size())},
                    {"attachment", root_ + path},
                    {"dateline", std::to_string(now())},
                    {"used", false}};
    return dump(Json{{"result", "1"}, {"data", {{"aid", aid}, {"attachment", root_ + path}}}});
}

std::string Forum::addPostMsg(Context& c) {
    static const std::string refused = "[2,\"发布失败\"]";
    Json* me = user(c.sessionUid);
    const std::string group = text(*me, "groupid");
    // Groups are texts and compare by character, so "45" also lies between "4" and "8"; the length
    // test keeps it out.
    if (group >= "4" && group <= "8" && group.size() == 1 && text(*me, "ismobile") != "1")
        return refused; // this member group may not post
    const std::string tid = c.param("tid"), pid = c.param("pid"), fid = c.param("fid");
    const std::string subject = c.param("subject"), message = c.param("message"), typeId = c.param("typeid");
    if (message.empty()) return refused;

    // Pictures must be this member's own uploads, each used once.
    std::vector<std::string> aids;
    if (c.has("picinfo") && !c.param("picinfo").empty()) {
        Json info = Json::parse(c.param("picinfo"), nullptr, false);
        if (info.is_discarded() || !info.is_array()) return refused;
        for (const auto& item : info) {
            // An entry may be an object with an "aid" or the id itself as a text; anything else
            // gives "" and is refused.
            std::string aid = item.is_object() ? text(item, "aid") : item.is_string() ? item.get<std::string>() : "";
            Json& uploads = state_["uploads"];
            // contains() must come before uploads[aid], which would create an entry for an unknown
            // id. The search in aids catches an upload named twice in one post, as "used" is set
            // only further down.
            if (aid.empty() || !uploads.contains(aid) || text(uploads[aid], "uid") != c.sessionUid ||
                uploads[aid]["used"].get<bool>() || std::find(aids.begin(), aids.end(), aid) != aids.end())
                return refused;
            aids.push_back(aid);
        }
    }

    // The body in the forum's markup: line breaks, smiley codes, then the pictures.
    std::string body;
    {
        // Escaping comes first; done after the smileys it would turn the server's own tags into
        // text.
        std::string escaped = escapeMarkup(message);
        // [3g12] becomes picture 12.gif and [em05] picture 05.png; codes of another form stay as
        // typed.
        static const std::regex numbered(R"(\[3g(\d{1,2})\])");
        static const std::regex named(R"(\[(em\d\d)\])");
        escaped =
            std::regex_replace(escaped, numbered, "<face src=\"" + root_ + "static/image/smiley/tiger/$1.gif\" />");
        escaped = std::regex_replace(escaped, named, "<img src=\"" + root_ + "static/image/smiley/em/$1.png\" />");
        // CR is dropped and LF becomes a break, so CR LF gives one break.
        for (char ch : escaped) {
            if (ch == '\n')
                body += "<br />\n";
            else if (ch != '\r')
                body += ch;
        }
        // Declares the smiley addresses to pictures_, as load() did for those in the data.
        declarePictures(Json(body));
    }

    Json* t = nullptr;
    const std::string dateline = std::to_string(now());
    // With a tid the post is a reply; without one it opens a thread, which needs a board and a
    // subject.
    if (!tid.empty()) {
        t = thread(tid);
        if (!t) return refused;
    } else {
        Json* b = board(fid);
        if (fid.empty() || !b || subject.empty()) return refused;
        const Json& tags = b->contains("tags") ? (*b)["tags"] : Json::array();
        // A board with tags requires one of them; a board without tags requires typeid to be
        // empty.
        bool tagOk = typeId.empty() ? tags.empty() : std::any_of(tags.begin(), tags.end(), [&](const Json& tg) {
            return text(tg, "typeid") == typeId;
        });
        if (!tagOk) return refused;
        state_["threads"].push_back({{"tid", newId("tid")},
                                     {"fid", fid},
                                     {"typeid", typeId},
                                     {"subject", subject}, // shown as text, never parsed as markup
                                     {"authorid", c.sessionUid},
                                     {"dateline", dateline},
                                     {"views", "0"},
                                     {"kinds", Json::array()},
                                     {"posts", Json::array()},
                                     {"pictures", Json::array()}});
        // Fetched after push_back, which may move the threads.
        t = &state_["threads"].back();
    }

    Json post = {{"pid", newId("pid")}, {"authorid", c.sessionUid}, {"dateline", dateline}};
    if (!pid.empty()) {
        const Json* quoted = nullptr;
        for (const auto& p : (*t)["posts"])
            if (text(p, "pid") == pid) quoted = &p;
        if (!quoted) return refused;
        Json* quotedAuthor = user(text(*quoted, "authorid"));
        // The quote is fixed at this moment: author and time on the first line, about 100 units of
        // plain text on the second.
        post["quote"] = (quotedAuthor ? text(*quotedAuthor, "username") : std::string()) + " 发表于 " +
                        forumTime(text(*quoted, "dateline")) + "\n" + cut(plainText(text(*quoted, "message")), 100);
    }
    if (!t->contains("pictures")) (*t)["pictures"] = Json::array();
    for (const auto& aid : aids) {
        Json& upload = state_["uploads"][aid];
        // Marks the upload as spent, so a later post naming it is refused.
        upload["used"] = true;
        body += "<br />\n<img src='" + text(upload, "attachment") + "' />";
        (*t)["pictures"].push_back({{"aid", aid},
                                    {"filename", text(upload, "filename")},
                                    {"filesize", text(upload, "filesize")},
                                    {"attachment", text(upload, "attachment")},
                                    {"dateline", dateline}});
        // The first picture becomes the cover of a thread that has none, even when it comes with a
        // reply.
        if (text(*t, "cover").empty()) (*t)["cover"] = text(upload, "attachment");
    }
    post["message"] = body;
    (*t)["posts"].push_back(post);
    (*me)["posts"] = std::to_string(number(text(*me, "posts")) + 1);
    (*me)["lastpost"] = dateline;
    // The post was just appended, so the size is its position: 3 for the second reply.
    return dump(Json::array({1, "发布成功", std::to_string((*t)["posts"].size())}));
}

// ---- statistics ----

std::string Forum::handleStatistics(const FieldList& fields) {
    auto fail = [](const char* why) { return dump(Json{{"result", "fail"}, {"msg", why}}); };
    const std::string* service = nullptr;
    // There is no break, so the last "service" field wins if it is repeated.
    for (const auto& [k, v] : fields)
        if (k == "service") service = &v;
    if (!service) return fail("no service field");
    Json envelope = Json::parse(*service, nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object()) return fail("service is not JSON");
    // The first entry of params must be the list of records; further entries are ignored, and the
    // records are stored as they come.
    if (text(envelope, "method") != "addAnalyseMetaDataWithList" || !envelope.contains("params") ||
        !envelope["params"].is_array() || envelope["params"].empty() || !envelope["params"][0].is_array())
        return fail("unknown method or parameters");
    // Parsing needs no shared data, so the lock is taken only now. This call does not pass through
    // handle() and locks for itself.
    std::lock_guard lock(mutex_);
    for (const auto& record : envelope["params"][0])
        state_["statistics"].push_back(record);
    return dump(Json{{"result", "success"}});
}

Json Forum::statisticsRecords() {
    // The copy is made under the lock, so the caller can read it while new records arrive.
    std::lock_guard lock(mutex_);
    return state_["statistics"];
}

} // namespace sample_forum
