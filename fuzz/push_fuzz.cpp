// The push payload path over arbitrary bytes: what arrives on the local socket is cut into lines as the socket
// thread cuts it (64 KiB at most), each line becomes a payload or is skipped, and a payload can be printed (the
// client logs every one it receives) and read as the client reads it.

#include "Platform/Device/RemoteNotifications.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        tarvel::log::setStderr(false);
        return true;
    }();
    (void)ready;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    while (!bytes.empty()) {
        const size_t newline = bytes.find('\n');
        const std::string_view line = bytes.substr(0, newline);
        if (line.size() > RemoteNotifications::kMaxLineBytes) return 0; // the connection is dropped
        if (auto payload = RemoteNotifications::payloadOfLine(line)) {
            if (!payload->is_object()) __builtin_trap();
            (void)payload->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            const auto aps = payload->find("aps");
            if (aps != payload->end() && aps->is_object()) {
                (void)tarvel::text::jsonTextAt(*aps, "alert");
                (void)tarvel::text::jsonTextAt(*aps, "tid");
                (void)tarvel::text::jsonTextAt(*aps, "badge");
            }
        }
        if (newline == std::string_view::npos) break;
        bytes.remove_prefix(newline + 1);
    }
    return 0;
}
