#pragma once

#include "Classes/ZBLibrary/Managers/NetworkManager.h"

#include <memory>
#include <string>
#include <vector>

class ZBStatData;

// The statistics upload: all records in one form POST to the statistics server, judged by the server's reply.
class ZBStatNetworkManager : public NetworkManager {
  public:
    static constexpr uint32_t kUploadReqType = 100;

    // YES only for an upload reply that is a JSON object whose "result" is "success" ("发送数据成功" in data);
    // otherwise "发送失败：<msg>" or "数据解析错误" stays in data.
    bool filter(NetworkHeader& header) override;
    // Sends the records in order; nil when nothing could be sent (no delegate, no server address).
    std::shared_ptr<NetworkHeader> sendStatData(const std::vector<std::shared_ptr<ZBStatData>>& records,
                                                const std::shared_ptr<NetworkProtocol>& delegate);

    // The upload address: the setting "statServer" when it is a URL, else "http://<setting>:8080/AppAnalyse/HTTP".
    static std::string serverURL();
    // The form field "service" for the records: {"method":"addAnalyseMetaDataWithList","params":[[...]],
    // "name":"analyse"} as JSON text.
    static std::string envelope(const std::vector<std::shared_ptr<ZBStatData>>& records);
};
