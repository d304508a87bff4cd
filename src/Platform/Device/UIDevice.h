#pragma once

#include <mutex>
#include <optional>
#include <string>

enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1, Unspecified = -1 };

// Facts about the machine the client runs on. Everything a server may see comes from settings or from an id
// this install made up itself; no hardware serial ever leaves the machine.
class UIDevice {
public:
    static UIDevice& currentDevice();

    // The setting "deviceId" when set; otherwise a random install id (32 lower-case hex digits) made on first
    // use and kept in <data folder>/install-id, so it stays the same across runs. Never empty.
    std::string uniqueIdentifier();

    std::string model() const;          // the setting "deviceModel", else "iPhone"
    std::string localizedModel() const; // same as model()
    std::string systemName() const;     // the kernel's name (uname), else "Linux"
    std::string systemVersion() const;  // the setting "systemVersion", else "5.0"; always readable as a number
    UIUserInterfaceIdiom userInterfaceIdiom() const { return UIUserInterfaceIdiom::Phone; }

    // Forgets the install id read this run (tests that switch data folders).
    void resetForTesting();

private:
    UIDevice() = default;
    std::mutex mutex_;
    std::string installId_;
};

// The cellular provider (the platform's CTCarrier role): its name is the setting "carrier"; nothing when unset.
class CTCarrier {
public:
    std::optional<std::string> carrierName() const;
};

class CTTelephonyNetworkInfo {
public:
    // Empty when the machine has no provider configured.
    std::optional<CTCarrier> subscriberCellularProvider() const;
};
