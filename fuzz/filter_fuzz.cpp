// Every request type's reply filter over arbitrary reply texts: the filter must answer, never crash, and leave
// a usable result behind.

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Platform/Foundation/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr uint32_t kCodes[] = {0,   1,   100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 111,
                               112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 123, 124, 127,
                               128, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 999};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        tarvel::log::setStderr(false);
        gNetworkManager = std::make_shared<TRNetworkManager>();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    // The first byte picks the login state; the rest is the reply.
    const bool loggedIn = data[0] & 1;
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    for (uint32_t code : kCodes) {
        gLoginUser = loggedIn ? std::make_shared<User>() : nullptr;
        isLogined = loggedIn;
        NetworkHeader header;
        header.setReqType(code);
        header.setData(reply);
        const bool accepted = gNetworkManager->filter(header);
        // Whatever came out can be printed.
        (void)header.data().toJSON().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        if (code == 107 && accepted && !(gLoginUser && !gLoginUser->sessionid().empty())) __builtin_trap();
    }
    gLoginUser.reset();
    isLogined = false;
    return 0;
}
