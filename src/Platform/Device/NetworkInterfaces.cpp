/*
 * Answers questions about the network interfaces by walking the list from getifaddrs, where one
 * interface can appear once per address. Results are copied out, since the list is freed on
 * return.
 */
#include "Platform/Device/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

namespace tarvel::device {

namespace {
// Owns the list. A failed call leaves it null, so the loops run zero times and the lookups answer
// nothing. Copying is barred because two owners would free it twice.
struct IfAddrs {
    ifaddrs* list = nullptr;
    IfAddrs() {
        if (getifaddrs(&list) != 0) list = nullptr;
    }
    ~IfAddrs() {
        if (list) freeifaddrs(list);
    }
    IfAddrs(const IfAddrs&) = delete;
    IfAddrs& operator=(const IfAddrs&) = delete;
};
} // namespace

std::optional<std::array<uint8_t, 6>> hardwareAddress(const std::string& interfaceName) {
    IfAddrs addrs;
    for (ifaddrs* a = addrs.list; a; a = a->ifa_next) {
        // An entry may have no address at all, so that is tested before its family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || !a->ifa_name) continue;
        if (interfaceName != a->ifa_name) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_halen != 6) return std::nullopt;
        std::array<uint8_t, 6> mac{};
        std::memcpy(mac.data(), ll->sll_addr, 6);
        return mac;
    }
    return std::nullopt;
}

std::optional<std::string> firstIPv4Address() {
    IfAddrs addrs;
    for (ifaddrs* a = addrs.list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text))) return std::string(text);
    }
    return std::nullopt;
}

} // namespace tarvel::device
