/*
 * Gathers the facts that describe the device from the settings, the network interfaces and the
 * platform's device classes. For the hardware address, statInterfaceName() first chooses an
 * interface and hardwareAddressBytes() then looks up the address under that name. Nothing is kept
 * here between calls, so each call asks its source again. Facts that may be absent come back as
 * nil, which leaves their key out of the record's dictionary.
 */
#include "Classes/ZBStat/ZBStatDevice.h"

#include "Platform/Device/NetworkInterfaces.h"
#include "Platform/Device/UIDevice.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Net/Reachability.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cmath>
#include <cstdio>

namespace zbstat::device {

namespace {

// The logical screen of the client, in points.
constexpr double kScreenWidth = 320;
constexpr double kScreenHeight = 480;

// getifaddrs lists an interface once per address, so the entries for its IP addresses are passed
// over and only the packet-family one counts. The address pointer can be null and is tested first.
// An all-zero address, as the Linux loopback has, is refused.
bool hasLinkAddress(const ifaddrs* a) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || !a->ifa_name) return false;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_halen != 6) return false;
    for (int i = 0; i < 6; ++i)
        if (ll->sll_addr[i] != 0) return true;
    return false;
}

} // namespace

std::optional<std::string> statInterfaceName() {
    const std::string wanted = tarvel::Settings::shared().string("networkInterface");
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> fallback;
    std::optional<std::string> found;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!hasLinkAddress(a)) continue;
        // The configured name wins wherever it stands in the list, even if that interface is down,
        // so the scan goes on after a fallback is found. The fallback keeps the first match.
        if (!wanted.empty() && wanted == a->ifa_name) {
            found = a->ifa_name;
            break;
        }
        if (!fallback && (a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK)) fallback = a->ifa_name;
    }
    // The chosen names were copied into strings, so the list can be released before they are
    // returned; the break above also ends here.
    freeifaddrs(list);
    return found ? found : fallback;
}

std::optional<std::string> hardwareAddressBytes() {
    const auto name = statInterfaceName();
    if (!name) return std::nullopt;
    const auto mac = tarvel::device::hardwareAddress(*name);
    if (!mac) return std::nullopt;
    return std::string(mac->begin(), mac->end());
}

std::optional<std::string> networkType() {
    const std::string host = tarvel::Settings::shared().string("reachabilityHost");
    if (host.empty()) return std::nullopt;
    // This machine has no cellular link: whatever reaches the host is the local network.
    if (tarvel::net::Reachability::isReachable(host)) return std::string("WiFi");
    return std::nullopt;
}

std::optional<std::string> carrierName() {
    const auto provider = CTTelephonyNetworkInfo().subscriberCellularProvider();
    if (!provider) return std::nullopt;
    auto name = provider->carrierName();
    // An empty name counts as no carrier, so the record has no "provider" key instead of an empty
    // one.
    if (name && name->empty()) return std::nullopt;
    return name;
}

// ZBStatData::toDict() sends this code as a number, so it must consist of digits.
std::string platformCode() {
    switch (UIDevice::currentDevice().userInterfaceIdiom()) {
    case UIUserInterfaceIdiom::Phone:
        return "21";
    case UIUserInterfaceIdiom::Pad:
        return "22";
    default:
        return "20";
    }
}

std::string screenText() {
    const double scale = tarvel::graphics::mainScreenScale();
    char buf[48];
    // A scale of 2 gives "640*960"; the casts drop any fraction of a pixel.
    std::snprintf(buf, sizeof buf, "%d*%d", static_cast<int>(kScreenWidth * scale),
                  static_cast<int>(kScreenHeight * scale));
    return buf;
}

std::string bundleVersion() {
    return tarvel::Settings::shared().string("bundleVersion");
}

std::string model() {
    return UIDevice::currentDevice().model();
}

} // namespace zbstat::device
