// The reply filter of the forum client: the one place where a forum reply becomes beans, a value or a message.

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/ImgThread.h"
#include "Classes/Beans/Message.h"
#include "Classes/Beans/Post.h"
#include "Classes/Beans/PostImage.h"
#include "Classes/Beans/Talk.h"
#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/ReplyReading.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"

#include <optional>
#include <string_view>
#include <vector>

using nlohmann::ordered_json;

namespace {

constexpr const char* kNoData = "无数据";
constexpr const char* kParseError = "数据解析错误";
constexpr const char* kLoginFailed = "登录失败";
constexpr const char* kRegisterFailed = "注册失败";

// A reply as JSON, or discarded when it is not JSON at all (or nests too deep). A bare number or text is JSON to
// the parser but never the shape a call expects; callers test for an array or an object.
ordered_json parse(const std::string& text) {
    return tarvel::parseJson(text);
}

// List handling: "0" is "nothing to show" (unless the call treats it as any other text), a JSON array becomes
// beans, anything else is a parse error. Answers the beans, or nothing after setting the failure.
template <class Bean>
std::optional<std::vector<std::shared_ptr<Bean>>> list(NetworkHeader& header, bool zeroIsNoData = true) {
    const std::string& text = header.data().text();
    if (zeroIsNoData && text == "0") {
        header.setData(kNoData);
        return std::nullopt;
    }
    auto beans = replyreading::readList<Bean>(text);
    if (!beans) header.setData(kParseError);
    return beans;
}

bool threads(NetworkHeader& header, uint32_t mode = 0, bool emptyFails = false) {
    auto beans = list<Thread>(header);
    if (!beans) return false;
    for (auto& t : *beans) {
        if (mode) t->setMode(mode);
        if (gLoginUser) t->setFavLoaded(true);
    }
    const bool ok = !(emptyFails && beans->empty());
    header.setData(NetworkData::fromBeans(*beans));
    return ok;
}

bool pictureRows(NetworkHeader& header) {
    auto beans = list<Thread>(header);
    if (!beans) return false;
    std::vector<std::shared_ptr<ImgThread>> rows;
    rows.reserve((beans->size() + 1) / 2);
    for (size_t i = 0; i < beans->size(); i += 2) {
        auto row = ImgThread::init();
        for (size_t k = i; k < i + 2 && k < beans->size(); ++k) {
            if (gLoginUser) (*beans)[k]->setFavLoaded(true);
            row->threads().push_back((*beans)[k]);
        }
        rows.push_back(std::move(row));
    }
    header.setData(NetworkData::fromBeans(rows));
    return true;
}

template <class Bean> bool plainList(NetworkHeader& header, bool zeroIsNoData = true) {
    auto beans = list<Bean>(header, zeroIsNoData);
    if (!beans) return false;
    header.setData(NetworkData::fromBeans(*beans));
    return true;
}

// Result codes: "0" fails, "1" succeeds, anything else fails with the reply's own text.
// A reply that is no result code fails with the forum's own words when they are a plain message ("暂停反馈");
// an HTML page (a PHP warning, a proxy's error page answered 200) or blank text is nothing a member can read, and
// the call's failure text stands in for it.
bool refuse(NetworkHeader& header, const char* failure) {
    const std::string& text = header.data().text();
    if (tarvel::text::trim(text).empty() || text.find('<') != std::string::npos) header.setData(failure);
    return false;
}

bool result(NetworkHeader& header, const char* failure, const char* success) {
    const std::string& text = header.data().text();
    if (text == "0") {
        header.setData(failure);
        return false;
    }
    if (text == "1") {
        header.setData(success);
        return true;
    }
    return refuse(header, failure);
}

// A reply that must be a JSON object (or, with arrayToo, an array): "0" fails with zeroMessage, any other shape
// as a parse error. Answers the JSON, or nothing after setting the failure.
std::optional<ordered_json> structuredReply(NetworkHeader& header, const char* zeroMessage, bool arrayToo = false) {
    const std::string& text = header.data().text();
    if (text == "0") {
        header.setData(zeroMessage);
        return std::nullopt;
    }
    ordered_json json = parse(text);
    if (!json.is_object() && !(arrayToo && json.is_array())) {
        header.setData(kParseError);
        return std::nullopt;
    }
    return json;
}

// A value handed over as the forum sent it: a JSON array or object.
bool value(NetworkHeader& header, const char* zeroMessage) {
    auto json = structuredReply(header, zeroMessage, true);
    if (!json) return false;
    header.setData(NetworkData(std::move(*json)));
    return true;
}

bool profile(NetworkHeader& header) {
    auto json = structuredReply(header, kNoData);
    if (!json) return false;
    header.setData(User::initWithDict(*json));
    return true;
}

bool posts(NetworkHeader& header) {
    const std::string& text = header.data().text();
    if (text == "0") {
        header.setData(kNoData);
        return false;
    }
    // The page is read straight into its posts.
    auto page = replyreading::readPostPage(text);
    if (!page) {
        header.setData(kParseError);
        return false;
    }
    for (auto& p : page->posts)
        p->setTotal(page->total);
    header.setData(NetworkData::fromBeans(page->posts));
    return true;
}

// A session needs both: a reply without them is no login, whatever else it says.
bool carriesSession(const ordered_json& reply) {
    return !tarvel::text::jsonTextAt(reply, "uid").empty() && !tarvel::text::jsonTextAt(reply, "session_key").empty();
}

bool loginReply(NetworkHeader& header) {
    auto json = structuredReply(header, kLoginFailed);
    if (!json) return false;
    if (tarvel::text::jsonTextAt(*json, "result") == "0" || !carriesSession(*json)) {
        header.setData(kLoginFailed);
        return false;
    }
    auto user = User::initWithDict(*json);
    // The login takes effect here, before any delegate hears of it, and also when the asker has gone meanwhile.
    gLoginUser = user;
    isLogined = true;
    header.setData(NetworkData(std::static_pointer_cast<NetworkBean>(user)));
    return true;
}

bool registration(NetworkHeader& header) {
    ordered_json json = parse(header.data().text());
    if (!json.is_object()) {
        header.setData(kParseError);
        return false;
    }
    const std::string code = tarvel::text::jsonTextAt(json, "result");
    const char* refusal = code == "0"   ? kRegisterFailed
                          : code == "2" ? "用户已存在"
                          : code == "3" ? "邮箱已被使用"
                          : code == "4" ? "您已注册过"
                                        : nullptr;
    if (!refusal && !carriesSession(json)) refusal = kRegisterFailed;
    if (refusal) {
        header.setData(refusal);
        return false;
    }
    header.setData(User::initWithDict(json));
    return true;
}

bool vote(NetworkHeader& header) {
    const std::string& text = header.data().text();
    if (text == "0") {
        header.setData("投票失败");
        return false;
    }
    if (text == "1") {
        header.setData("投票成功");
        return true;
    }
    if (text == "2") {
        header.setData("您已投过票");
        return false;
    }
    return refuse(header, "投票失败");
}

bool addFriend(NetworkHeader& header) {
    const std::string& text = header.data().text();
    if (text == "1" || text == "-1" || text == "-2" || text == "-3") return true;
    header.setData("获取失败");
    return false;
}

bool upload(NetworkHeader& header) {
    const bool ok = header.data().text() == "1";
    header.setData(ok ? "上传成功" : "上传失败");
    return ok;
}

bool picture(NetworkHeader& header) {
    ordered_json json = parse(header.data().text());
    if (json.is_object() && tarvel::text::jsonTextAt(json, "result") == "1") {
        auto it = json.find("data");
        // The composer sends these values back with the post; a success without one would post a hole.
        if (it != json.end() && !it->is_null()) {
            header.setData(NetworkData(ordered_json(*it)));
            return true;
        }
    }
    header.setData(kNoData);
    return false;
}

bool publish(NetworkHeader& header) {
    ordered_json json = parse(header.data().text());
    if (!json.is_array() || json.empty()) return false;
    const ordered_json& first = json[0];
    if (!first.is_number() && !first.is_string()) return false;
    const int code = tarvel::text::intValue(tarvel::text::jsonText(first));
    if (code == 2) {
        header.setData("发布失败");
        return false;
    }
    if (code != 1 || json.size() < 3) return false;
    const ordered_json& position = json[2];
    if (!position.is_string() && !position.is_number()) return false;
    header.setData(tarvel::text::jsonText(position));
    return true;
}

} // namespace

bool TRNetworkManager::filter(NetworkHeader& header) {
    const uint32_t code = header.reqType();
    if (code == 0 || code == 1) return true;
    // Replies carry personal data (messages, e-mail addresses, friends): in full only when debugging, masked.
    if (tarvel::log::level() <= tarvel::log::Level::Debug)
        tarvel::log::debug(tarvel::log::maskPersonal(header.data().text()));

    switch (code) {
    case 100:
    case 101:
    case 116:
    case 119:
        return threads(header);
    case 102:
        return pictureRows(header);
    case 103:
    case 104:
    case 118:
    case 138:
        return plainList<Forum>(header);
    case 127:
        return plainList<PostImage>(header);
    case 130:
        return threads(header, 2);
    case 111:
        return plainList<Talk>(header, false);
    case 112:
        return plainList<Message>(header, false);
    case 136:
        return threads(header, 0, true);
    case 105:
        return profile(header);
    case 106:
        return posts(header);
    case 107:
        return loginReply(header);
    case 108:
        return registration(header);
    case 113:
    case 114:
        return result(header, "删除失败", "删除成功");
    case 115:
        return result(header, "发送失败", "发送成功");
    case 120:
    case 122:
        return result(header, "收藏失败", "收藏成功");
    case 121:
    case 123:
        return result(header, "取消收藏失败", "取消收藏成功");
    case 124:
        return result(header, "反馈失败", "反馈成功");
    case 132:
        return result(header, "更新失败", "更新成功");
    case 128:
        return vote(header);
    case 131:
    case 134:
        return value(header, "获取失败");
    case 133:
        return addFriend(header);
    case 135:
    case 137:
        return upload(header);
    case 139:
        return picture(header);
    case 140:
        return publish(header);
    default:
        return false;
    }
}
