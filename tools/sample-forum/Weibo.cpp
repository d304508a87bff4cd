/*
 * Answers, from memory alone, the sign-in page and posting calls of two microblog services told
 * apart by path prefix. A caller asks handles() first, then handle() picks the page or a JSON
 * call. Signing in checks a fixed account table, stores a token and hands it back in a redirect;
 * sina() and tencent() then look that token up before recording a post or upload. Tokens, posts,
 * uploads and the id counter are shared between requests under mutex_, and state() and reset()
 * expose and empty the recorded lists.
 */
#include "Weibo.h"

#include "Platform/Foundation/Encoding.h"
#include "Platform/Foundation/TextUtil.h"

#include <chrono>
#include <random>

namespace sample_forum {

namespace {

using Json = nlohmann::ordered_json;

// Both values are compared as exact strings on the page and again on its submission, so even a
// trailing slash in the redirect address matters.
struct App {
    const char* clientId;
    const char* redirectUri;
};
// The applications each service knows: the client's bundled settings name these.
constexpr App kSinaApp{"tarvel-sina-client", "http://m.tarvel.example/oauth"};
constexpr App kTencentApp{"tarvel-tencent-client", "http://m.tarvel.example/"};

// Copied field by field into a Token on sign-in; uid becomes the token's openid for either
// service.
struct Account {
    const char* service;
    const char* username;
    const char* password;
    double lifetime; // seconds a token lives
    const char* uid; // Sina uid / Tencent openid
    const char* name;
    const char* nick;
};
// A username must stay unique within its service, because the sign-in loop keeps the last row that
// matches. Sina uids must be decimal numbers, since sina() parses them with std::stoll, which
// throws on text that does not start with a number. A lifetime of 1800 gives a token that expires
// after half an hour.
constexpr Account kAccounts[] = {
    {"sina", "weibo_user", "weibo123", 86400, "1850001", "", ""},
    {"sina", "weibo_short", "short123", 1800, "1850002", "", ""},
    {"tencent", "qq_user", "qq123456", 604800, "A1B2C3D4E5F60718293A4B5C6D7E8F90", "qq_user", "腾讯小明"},
    {"tencent", "qq_short", "short123", 1800, "0F1E2D3C4B5A69788796A5B4C3D2E1F0", "qq_short", "短命号"},
};

// Wall-clock seconds since the epoch, with a fraction. Token expiry compares two such readings, so
// setting the system clock forward or back shortens or lengthens the life of tokens already
// issued.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Takes eight hex digits from each random draw, lowest four bits first, and stops as soon as the
// length is reached: 32 digits need four draws, 10 digits need two with the rest of the second
// discarded.
std::string randomHex(size_t length) {
    static std::random_device device;
    static const char hex[] = "0123456789abcdef";
    std::string out;
    while (out.size() < length) {
        unsigned bits = device();
        for (int i = 0; i < 8 && out.size() < length; ++i, bits >>= 4)
            out += hex[bits & 15];
    }
    return out;
}

// The first entry wins when a name is repeated. A missing field and an empty one both give an
// empty string; use has() where the difference matters.
std::string value(const FieldList& list, const std::string& name) {
    for (const auto& [k, v] : list)
        if (k == name) return v;
    return {};
}

// True even for a field with an empty value, which value() cannot tell from a missing one.
bool has(const FieldList& list, const std::string& name) {
    for (const auto& [k, v] : list)
        if (k == name) return true;
    return false;
}


// Meant for one value at a time: the callers add the "&" and "=" separators afterwards, and
// escaping a finished query would escape those too.
std::string q(const std::string& text) {
    return tarvel::text::percentEscapeBytes(text);
}

const App& appOf(const std::string& service) {
    return service == "sina" ? kSinaApp : kTencentApp;
}

// Used both to route requests and as the form's action, so the submitted form comes back to the
// same branch of handle().
std::string pagePath(const std::string& service) {
    return service == "sina" ? "/sina/2/oauth2/authorize" : "/tencent/cgi-bin/oauth2/authorize/ios";
}

// The title is escaped here but the body is inserted as it stands, so a caller must escape any
// request text it puts into the body.
Weibo::Reply html(int status, const std::string& title, const std::string& body) {
    Weibo::Reply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + tarvel::text::escapeHtml(title) +
             "</title><style>body{font-family:sans-serif;margin:8px;background:#f4f4f4;font-size:14px}"
             "h1{font-size:17px;margin:0 0 6px 0}p{margin:4px 0}"
             ".box{background:#fff;border:1px solid #ccc;padding:6px 8px}"
             "input{margin:2px 0}.err{color:#c00}</style></head><body>" +
             body + "</body></html>";
    return r;
}

// Bytes that are not valid UTF-8 are replaced in the output; with the default handler dump() would
// throw on a post whose text is badly encoded.
Weibo::Reply json(const Json& value, int status = 200) {
    Weibo::Reply r;
    r.status = status;
    r.body = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return r;
}

Json sinaError(int code, const std::string& error, const std::string& request) {
    return Json{{"error", error}, {"error_code", code}, {"request", request}};
}

// The outcome travels in ret and errcode, where success is 0 in both. tencent() sends these with
// HTTP status 200, unlike the Sina errors, which carry a 4xx status.
Json tencentError(int ret, int errcode, const std::string& msg) {
    return Json{{"ret", ret}, {"errcode", errcode}, {"msg", msg}, {"data", nullptr}};
}

} // namespace

bool Weibo::handles(const std::string& path) {
    return path.rfind("/sina/", 0) == 0 || path.rfind("/tencent/", 0) == 0;
}

// Expects a path that handles() accepted, because whatever lacks the Sina prefix is treated as
// Tencent. The page is matched before the POST check since it also answers GET. The prefixes are
// cut by length, 8 and 13 characters, so "/sina/2/statuses/update.json" reaches sina() as
// "statuses/update.json".
Weibo::Reply Weibo::handle(const std::string& httpMethod, const std::string& path, const FieldList& query,
                           const FieldList& fields) {
    const std::string service = path.rfind("/sina/", 0) == 0 ? "sina" : "tencent";
    if (path == pagePath(service)) {
        if (httpMethod == "GET") return authorizePage(service, query, "");
        return authorize(service, fields);
    }
    if (httpMethod != "POST") return json(Json{{"error", "method not allowed"}}, 405);
    if (service == "sina" && path.rfind("/sina/2/", 0) == 0) return sina(path.substr(8), fields);
    if (service == "tencent" && path.rfind("/tencent/api/", 0) == 0) return tencent(path.substr(13), fields);
    return json(Json{{"error", "not found"}}, 404);
}

// Serves the first visit, with params from the query, and a failed sign-in, with params from the
// submitted form. The username is filled in again on a retry, the password is not.
Weibo::Reply Weibo::authorizePage(const std::string& service, const FieldList& params, const std::string& message) {
    const App& app = appOf(service);
    const std::string title = service == "sina" ? "新浪微博 授权" : "腾讯微博 授权";
    if (value(params, "response_type") != "token" || value(params, "client_id") != app.clientId ||
        value(params, "redirect_uri") != app.redirectUri)
        return html(400, title, "<h1>" + title + "</h1><p class=\"err\">参数错误：应用或回调地址不对</p>");
    std::string form = "<h1>" + title + "</h1><div class=\"box\"><p>Tarvel论坛 请求使用你的帐号分享内容</p>";
    if (!message.empty()) form += "<p class=\"err\">" + tarvel::text::escapeHtml(message) + "</p>";
    form += "<form method=\"post\" action=\"" + pagePath(service) + "\">";
    // Carries the checked parameters through the form; without them authorize() would refuse the
    // submission.
    for (const char* name : {"client_id", "redirect_uri", "response_type"})
        form += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + tarvel::text::escapeHtml(value(params, name)) +
                "\">";
    // Compact, so the two buttons stay above the keyboard.
    form += "<p>帐号 <input type=\"text\" name=\"username\" value=\"" + tarvel::text::escapeHtml(value(params, "username")) +
            "\"></p><p>密码 <input type=\"password\" name=\"password\"></p>"
            "<p><input type=\"submit\" id=\"grant\" name=\"action\" value=\"授权\"> "
            "<input type=\"submit\" id=\"deny\" name=\"action\" value=\"取消\"></p></form></div>";
    return html(200, title, form);
}

Weibo::Reply Weibo::authorize(const std::string& service, const FieldList& fields) {
    const App& app = appOf(service);
    // authorizePage() repeats this same test and so answers with its 400 page, which keeps the
    // error text in one place.
    if (value(fields, "response_type") != "token" || value(fields, "client_id") != app.clientId ||
        value(fields, "redirect_uri") != app.redirectUri)
        return authorizePage(service, fields, "");
    const std::string redirect = app.redirectUri;
    // The button's label is the submitted value, so this text must match the form's cancel button.
    // Any other action counts as consent.
    if (value(fields, "action") == "取消") {
        if (service == "tencent") return html(200, "腾讯微博 授权", "<h1>腾讯微博 授权</h1><p>你已取消授权。</p>");
        Reply r;
        r.status = 302;
        r.contentType = "text/html; charset=utf-8";
        // A refusal is reported in the query, after "?", while a granted token goes in the
        // fragment, after "#".
        r.location = redirect + "?error_uri=%2Foauth2%2Fauthorize&error=access_denied&error_description=" +
                     q("user denied your request.") + "&error_code=21330";
        return r;
    }
    const Account* account = nullptr;
    for (const auto& a : kAccounts)
        if (service == a.service && value(fields, "username") == a.username && value(fields, "password") == a.password)
            account = &a;
    if (!account) return authorizePage(service, fields, "帐号或密码错误");

    Token t;
    t.service = service;
    t.value = (service == "sina" ? "2.00" : "") + randomHex(32);
    t.account = account->username;
    t.openid = account->uid;
    t.issued = secondsNow();
    t.lifetime = account->lifetime;
    if (service == "tencent") {
        t.openkey = randomHex(32);
        t.refresh = randomHex(32);
    }
    {
        // Only the insertion needs the lock; the redirect below is built from the local copy.
        std::lock_guard lock(mutex_);
        tokens_.push_back(t);
    }
    // Converted to an integer first, because std::to_string on the double would give
    // "86400.000000" instead of "86400".
    const std::string lifetime = std::to_string(static_cast<long long>(t.lifetime));
    std::string fragment;
    if (service == "sina")
        fragment =
            "access_token=" + q(t.value) + "&remind_in=" + lifetime + "&expires_in=" + lifetime + "&uid=" + q(t.openid);
    else
        fragment = "access_token=" + q(t.value) + "&expires_in=" + lifetime + "&openid=" + q(t.openid) +
                   "&openkey=" + q(t.openkey) + "&refresh_token=" + q(t.refresh) + "&name=" + q(account->name) +
                   "&nick=" + q(account->nick);
    Reply r;
    r.status = 302;
    r.contentType = "text/html; charset=utf-8";
    r.location = redirect + "#" + fragment;
    return r;
}

// The caller must hold mutex_ and keep it while using the result, which points into tokens_. A
// token is already expired at the exact end of its life: issued at 1000 with lifetime 1800, it
// fails from 2800 on. On failure why holds the reason, which callers turn into an error code; a
// token of the other service counts as invalid.
const Weibo::Token* Weibo::liveToken(const std::string& service, const std::string& v, std::string& why) const {
    for (const auto& t : tokens_) {
        if (t.value != v || t.service != service) continue;
        if (t.issued + t.lifetime <= secondsNow()) {
            why = "expired_token";
            return nullptr;
        }
        return &t;
    }
    why = "invalid_access_token";
    return nullptr;
}

Weibo::Reply Weibo::sina(const std::string& call, const FieldList& fields) {
    const std::string request = "/2/" + call;
    if (call != "statuses/update.json" && call != "statuses/upload_url_text.json")
        return json(sinaError(10014, "request api not found!", request), 404);
    std::lock_guard lock(mutex_);
    std::string why;
    const Token* token = liveToken("sina", value(fields, "access_token"), why);
    if (!token) return json(sinaError(why == "expired_token" ? 21327 : 21332, why, request), 401);
    const std::string status = value(fields, "status");
    if (status.empty()) return json(sinaError(10016, "miss required parameter (status)", request), 400);
    const bool withPicture = call == "statuses/upload_url_text.json";
    if (withPicture && value(fields, "url").empty())
        return json(sinaError(10016, "miss required parameter (url)", request), 400);
    // Taken only after every check has passed, so a refused call neither uses up an id nor leaves
    // a post.
    const long long id = nextId_++;
    Json post{{"service", "sina"}, {"call", call}, {"account", token->account}, {"status", status}};
    if (withPicture) post["url"] = value(fields, "url");
    posts_.push_back(post);
    Json reply{{"created_at", "Thu Dec 31 12:00:00 +0800 2026"},
               {"id", 3500000000000000LL + id},
               {"idstr", std::to_string(3500000000000000LL + id)},
               {"text", status},
               {"user", {{"id", std::stoll(token->openid)}, {"idstr", token->openid}}}};
    if (withPicture) reply["original_pic"] = value(fields, "url");
    return json(reply);
}

Weibo::Reply Weibo::tencent(const std::string& call, const FieldList& fields) {
    if (call != "t/add" && call != "t/add_pic_url" && call != "t/upload_pic")
        return json(tencentError(3, 404, "api not found"));
    // Held until the return, since token points into tokens_ and the lists, counter and root_ are
    // used below.
    std::lock_guard lock(mutex_);
    // The common fields come first: who the application is and how it speaks.
    if (value(fields, "oauth_consumer_key") != kTencentApp.clientId)
        return json(tencentError(1, 41, "invalid oauth_consumer_key"));
    // clientip only has to be present and may be empty, hence has() instead of value().
    if (value(fields, "oauth_version") != "2.a" || value(fields, "scope") != "all" ||
        value(fields, "format") != "json" || !has(fields, "clientip"))
        return json(tencentError(1, 1, "missing or wrong common parameters"));
    std::string why;
    const Token* token = liveToken("tencent", value(fields, "access_token"), why);
    if (!token) return json(tencentError(3, why == "expired_token" ? 37 : 36, why));
    // A live token is not enough: it must come with the openid of the account it was issued to.
    if (value(fields, "openid") != token->openid) return json(tencentError(3, 38, "openid does not match"));

    if (call == "t/upload_pic") {
        const std::string source = value(fields, "pic_url");
        if (source.rfind("http://", 0) != 0 && source.rfind("https://", 0) != 0)
            return json(tencentError(1, 4, "bad pic_url"));
        // root_ is joined without a separator, so it has to end in a slash. Only the address is
        // made up here; the picture itself is not fetched.
        const std::string imgurl = root_ + "tencent/pic/" + std::to_string(nextId_++) + ".jpg";
        uploads_.push_back(Json{{"account", token->account}, {"pic_url", source}, {"imgurl", imgurl}});
        return json(Json{{"ret", 0}, {"errcode", 0}, {"msg", "ok"}, {"data", {{"imgurl", imgurl}}}});
    }
    const std::string content = value(fields, "content");
    if (content.empty()) return json(tencentError(1, 4, "content is empty"));
    Json post{{"service", "tencent"},
              {"call", call},
              {"account", token->account},
              {"content", content},
              {"clientip", value(fields, "clientip")}};
    if (call == "t/add_pic_url") {
        const std::string pic = value(fields, "pic_url");
        // Checked before the post is stored, so a refused call leaves nothing in posts_.
        if (pic.empty()) return json(tencentError(1, 4, "pic_url is empty"));
        post["pic_url"] = pic;
    }
    posts_.push_back(post);
    const long long id = nextId_++;
    return json(
        Json{{"ret", 0},
             {"errcode", 0},
             {"msg", "ok"},
             {"data", {{"id", std::to_string(200000000000LL + id)}, {"time", static_cast<long long>(secondsNow())}}}});
}

// Expired tokens are listed too, as they stay in tokens_ until reset().
nlohmann::ordered_json Weibo::state() const {
    std::lock_guard lock(mutex_);
    Json tokens = Json::array();
    for (const auto& t : tokens_) {
        Json entry{{"service", t.service}, {"account", t.account}, {"access_token", t.value},
                   {"openid", t.openid},   {"issued", t.issued},   {"lifetime", t.lifetime}};
        if (t.service == "tencent") {
            entry["openkey"] = t.openkey;
            entry["refresh_token"] = t.refresh;
        }
        tokens.push_back(entry);
    }
    return Json{{"tokens", tokens}, {"posts", posts_}, {"uploads", uploads_}};
}

// Access tokens issued earlier become invalid, not expired. nextId_ keeps counting, so ids are not
// reused after a reset, and the lists become empty arrays so that state() still shows them as
// arrays.
void Weibo::reset() {
    std::lock_guard lock(mutex_);
    tokens_.clear();
    posts_ = Json::array();
    uploads_ = Json::array();
}

} // namespace sample_forum
