/*
 * Builds the statistics upload and turns the server's reply into a verdict. sendStatData() takes
 * the address from serverURL() and the text from envelope(), then hands both to
 * addPostOperation(). filter() reads the reply held in a header, puts a short message in its place
 * and answers whether the upload succeeded.
 */
#include "Classes/ZBStat/ZBStatNetworkManager.h"

#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStatData.h"
#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Foundation/TextUtil.h"

#include <nlohmann/json.hpp>

std::string ZBStatNetworkManager::serverURL() {
    const std::string server = tarvel::Settings::shared().string("statServer");
    if (server.empty()) return {};
    if (tarvel::text::startsWith(server, "http://") || tarvel::text::startsWith(server, "https://")) return server;
    return "http://" + server + ":8080/AppAnalyse/HTTP";
}

std::string ZBStatNetworkManager::envelope(const std::vector<std::shared_ptr<ZBStatData>>& records) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& record : records)
        if (record) list.push_back(record->toDict());
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    envelope["method"] = "addAnalyseMetaDataWithList";
    // The whole list is one argument of the method, hence the double brackets: records a and b
    // give [[a,b]], and an empty list gives [[]].
    envelope["params"] = nlohmann::ordered_json::array({list});
    envelope["name"] = "analyse";
    return envelope.dump();
}

std::shared_ptr<NetworkHeader>
ZBStatNetworkManager::sendStatData(const std::vector<std::shared_ptr<ZBStatData>>& records,
                                   const std::shared_ptr<NetworkProtocol>& delegate) {
    const std::string url = serverURL();
    if (url.empty() || !delegate) return nullptr;
    const std::string service = envelope(records);
    // Masking touches the log line only; the posted field carries the text unmasked.
    tarvel::log::info("{service = " + tarvel::log::maskJson(service, {"deviceid"}) + "}");
    return addPostOperation(url, kUploadReqType, PostDatas{PostField::text("service", service)}, delegate);
}

bool ZBStatNetworkManager::filter(NetworkHeader& header) {
    const std::string& reply = header.data().text(); // read before setData replaces it
    tarvel::log::info(reply);
    const auto parsed = tarvel::parseJson(reply);
    // Comes before the request type is checked, so an unreadable reply to another type of request
    // gets this text too.
    if (parsed.is_discarded()) header.setData("数据解析错误");
    if (header.reqType() != kUploadReqType) return false;
    if (!parsed.is_object()) return false;
    const auto result = parsed.find("result");
    if (result != parsed.end() && result->is_string() && result->get_ref<const std::string&>() == "success") {
        header.setData("发送数据成功");
        return true;
    }
    header.setData("发送失败：" + tarvel::text::jsonTextAt(parsed, "msg", "(null)"));
    return false;
}
