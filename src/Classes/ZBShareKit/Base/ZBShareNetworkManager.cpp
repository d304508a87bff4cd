/*
 * Builds the form requests for both services and judges their replies. Each public call names its
 * path, fields and request code, and sina() or tencent() adds the credentials and service address
 * before addPostOperation() logs and sends it. When the reply comes in, filter() uses the same
 * code to pick the success rule and replaces the raw text with parsed data. ZBShareManager later
 * reads that data and code from the header.
 */
#include "Classes/ZBShareKit/Base/ZBShareNetworkManager.h"

#include "Classes/ZBShareKit/Base/ZBShareUtils.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboData.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboData.h"
#include "Platform/Foundation/Encoding.h"
#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/Log.h"

namespace {

using Json = nlohmann::ordered_json;

// Only a JSON number counts: {"ret": 0} passes, while {"ret": "0"} and a missing key do not.
bool isNumberZero(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_number() && *it == 0;
}

} // namespace

std::shared_ptr<NetworkHeader>
ZBShareNetworkManager::addPostOperation(const std::string& url, uint32_t reqType, const PostDatas& postDatas,
                                        const std::shared_ptr<NetworkProtocol>& delegate) {
    // Text for the log only, for example "status=hello&url=..."; a data field shows its size
    // instead of its bytes.
    std::string described;
    for (const auto& field : postDatas)
        described += (described.empty() ? "" : "&") + field.name + "=" +
                     (field.isData ? "<" + std::to_string(field.value.size()) + " bytes>" : field.value);
    // The log masks the credentials' values wherever they stand.
    tarvel::log::info("share request " + std::to_string(reqType) + ": " + url + " " + described);
    // The qualified name reaches the base class method; without it this method would call itself.
    return NetworkManager::addPostOperation(url, reqType, postDatas, delegate);
}

std::shared_ptr<NetworkHeader> ZBShareNetworkManager::sina(const std::string& call, PostDatas fields, uint32_t code,
                                                           const std::shared_ptr<NetworkProtocol>& delg) {
    auto record = SinaWeiboData::sharedInstance();
    auto base = ZBShareSettings::apiBase(ZBShareSettings::kSina);
    const std::string token = record->access_token().value_or("");
    // Only the presence of a token is checked here. Expiry is checked by ZBShareManager before it
    // calls.
    if (!base || token.empty()) return nullptr;
    fields.insert(fields.begin(), PostField::text("access_token", token));
    // Base and call are joined as they are, and the calls have no leading slash, so the base has
    // to bring its own.
    return addPostOperation(*base + call, code, fields, delg);
}

std::shared_ptr<NetworkHeader> ZBShareNetworkManager::tencent(const std::string& call, PostDatas fields, uint32_t code,
                                                              const std::shared_ptr<NetworkProtocol>& delg) {
    auto record = QQWeiboData::sharedInstance();
    auto base = ZBShareSettings::apiBase(ZBShareSettings::kTencent);
    const std::string token = record->access_token().value_or("");
    if (!base || token.empty()) return nullptr;
    // Sent with every Tencent call, ahead of the call's own fields. An unset openid goes out as an
    // empty text.
    PostDatas common = {
        PostField::text("access_token", token),
        PostField::text("oauth_consumer_key", ZBShareSettings::clientId(ZBShareSettings::kTencent)),
        PostField::text("openid", record->openid().value_or("")),
        PostField::text("clientip", ZBShareUtils::deviceIPAdress()),
        PostField::text("oauth_version", "2.a"),
        PostField::text("scope", "all"),
        PostField::text("format", "json"),
    };
    common.insert(common.end(), fields.begin(), fields.end());
    return addPostOperation(*base + call, code, common, delg);
}

std::shared_ptr<NetworkHeader> ZBShareNetworkManager::sinaShare(const std::string& text,
                                                                const std::shared_ptr<NetworkProtocol>& delg) {
    return sina("statuses/update.json", {PostField::text("status", text)}, kSinaShare, delg);
}

std::shared_ptr<NetworkHeader> ZBShareNetworkManager::sinaShare(const std::string& text, const std::string& imageUrl,
                                                                const std::shared_ptr<NetworkProtocol>& delg) {
    return sina("statuses/upload_url_text.json", {PostField::text("status", text), PostField::text("url", imageUrl)},
                kSinaSharePicture, delg);
}

std::shared_ptr<NetworkHeader> ZBShareNetworkManager::qqWeiboShare(const std::string& text,
                                                                   const std::shared_ptr<NetworkProtocol>& delg) {
    return tencent("t/add", {PostField::text("content", text)}, kQQWeiboShare, delg);
}

std::shared_ptr<NetworkHeader> ZBShareNetworkManager::qqWeiboShare(const std::string& text, const std::string& imageUrl,
                                                                   const std::shared_ptr<NetworkProtocol>& delg) {
    // Shares its code with the plain text post, so ZBShareManager treats the answer as the end of
    // the share.
    return tencent("t/add_pic_url", {PostField::text("content", text), PostField::text("pic_url", imageUrl)},
                   kQQWeiboShare, delg);
}

std::shared_ptr<NetworkHeader> ZBShareNetworkManager::qqWeiboUploadPic(const std::string& picUrl,
                                                                       const std::shared_ptr<NetworkProtocol>& delg) {
    // The address that filter() takes from this reply is what ZBShareManager passes on to
    // qqWeiboShare() as imageUrl.
    return tencent("t/upload_pic", {PostField::text("pic_url", picUrl)}, kQQWeiboUploadPic, delg);
}

bool ZBShareNetworkManager::filter(NetworkHeader& header) {
    const uint32_t code = header.reqType();
    // These two codes pass unread and unlogged, with their data untouched.
    if (code == 0 || code == 1) return true;
    // Taken before the data is replaced below, because both the log and the parser need the raw
    // reply.
    const std::string text = header.data().text();
    tarvel::log::info("share reply " + std::to_string(code) + ": " + text);
    // Relies on the share codes being one unbroken range, 100 to 104. A new code needs this limit
    // moved and its own branch below, or it is judged as an upload.
    if (code < kSinaShare || code > kQQWeiboUploadPic) return false;

    const Json reply = tarvel::parseJson<Json>(text);
    // Unparsable text shows up as a discarded value, and the delegate gets a readable message
    // instead of the raw reply.
    if (reply.is_discarded()) {
        header.setData(kParseError);
        return false;
    }
    bool ok = false;
    if (code == kSinaShare || code == kSinaSharePicture) {
        // Sina's success has no marker of its own, so any object without an error key counts.
        ok = reply.is_object() && !reply.contains("error_code") && !reply.contains("error");
    } else if (code == kQQWeiboShare || code == kQQWeiboOther) {
        ok = reply.is_object() && isNumberZero(reply, "ret");
    } else { // upload
        if (reply.is_object() && isNumberZero(reply, "ret")) {
            auto data = reply.find("data");
            if (data != reply.end() && data->is_object()) {
                auto imgurl = data->find("imgurl");
                if (imgurl != data->end() && imgurl->is_string() && !imgurl->get<std::string>().empty()) {
                    // The data becomes the bare picture address, not the reply, since the
                    // follow-up post needs just that.
                    header.setData(imgurl->get<std::string>());
                    return true;
                }
            }
        }
        // Also reached with "ret" 0 when "imgurl" is missing, empty or not a string: without an
        // address there is nothing to post.
        header.setData(NetworkData(reply));
        return false;
    }
    // Set for success and refusal alike, so the delegate can read the service's error fields.
    header.setData(NetworkData(reply));
    return ok;
}
