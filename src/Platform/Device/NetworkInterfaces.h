#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvel::device {

// The machine's network interfaces, read with getifaddrs.

// The link-layer (MAC) address of the interface with this name; nothing when there is no such interface or it
// has no six-byte address.
std::optional<std::array<uint8_t, 6>> hardwareAddress(const std::string& interfaceName);
// The address of the first interface that is up, not the loopback, and has IPv4, as dotted text.
std::optional<std::string> firstIPv4Address();

} // namespace tarvel::device
