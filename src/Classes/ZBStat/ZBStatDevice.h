#pragma once

#include <optional>
#include <string>

// The device facts a statistics record carries, each read from the machine or the settings.
namespace zbstat::device {

// The interface whose link-layer address names the device: the setting "networkInterface" when the machine has
// it, else the first interface that is up, not the loopback and has a link-layer address. Nil when none.
std::optional<std::string> statInterfaceName();
// The six-byte link-layer address of that interface; nil when there is none.
std::optional<std::string> hardwareAddressBytes();
// "WiFi" when the probe host (setting "reachabilityHost") can be reached over the local network, "2g/3g" over
// a cellular link, nil when it cannot be reached.
std::optional<std::string> networkType();
// The carrier's name from the settings; nil without one.
std::optional<std::string> carrierName();
// "21" phone, "22" tablet, "20" anything else.
std::string platformCode();
// The main screen in pixels, "%d*%d".
std::string screenText();
// The bundle version (setting "bundleVersion").
std::string bundleVersion();
// The device's model name.
std::string model();

} // namespace zbstat::device
