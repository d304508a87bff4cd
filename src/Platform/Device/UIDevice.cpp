/*
 * Answers questions about the device from settings, falling back to fixed values, while the system
 * name comes from the kernel. Only the install id has state: it is held in memory under a mutex
 * and backed by a file in the data folder. The carrier classes hold nothing, so they read their
 * setting again on each call.
 */
#include "Platform/Device/UIDevice.h"

#include "Platform/Device/DeviceRandom.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isInstallId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!hex) return false;
    }
    return true;
}

// A missing, empty or malformed file gives an empty string, which makes the caller create a new
// id.
std::string readInstallId(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    // getline has already dropped the newline; this lets an id followed by spaces or a carriage
    // return still pass the exact length check.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return isInstallId(line) ? line : std::string();
}

} // namespace

UIDevice& UIDevice::currentDevice() {
    static UIDevice device;
    return device;
}

std::string UIDevice::uniqueIdentifier() {
    // A configured id wins on every call and is neither checked for form nor stored in installId_,
    // so clearing the setting brings the install id back.
    std::string configured = tarvel::Settings::shared().string("deviceId");
    if (!configured.empty()) return configured;

    // Held through the read, creation and write, so two threads on first use cannot make different
    // ids.
    std::lock_guard lock(mutex_);
    if (!installId_.empty()) return installId_;

    fs::path file = tarvel::AppPaths::dataFolder() / "install-id";
    installId_ = readInstallId(file);
    if (!installId_.empty()) return installId_;

    installId_ = tarvel::device::randomHex(16);
    // A lost write only means a new id next run; the id of this run stays the same either way.
    if (!tarvel::device::writeFileAtomically(file, installId_ + "\n"))
        tarvel::log::warning("UIDevice: could not keep the install id in " + file.string() +
                             "; a new one will be made next run");
    return installId_;
}

std::string UIDevice::model() const {
    return tarvel::Settings::shared().string("deviceModel", "iPhone");
}

std::string UIDevice::localizedModel() const {
    return model();
}

std::string UIDevice::systemName() const {
    struct utsname u {};
    if (uname(&u) == 0 && u.sysname[0] != '\0') return u.sysname;
    return "Linux";
}

std::string UIDevice::systemVersion() const {
    // For example, "4.3" is returned as it is, while "v4" gives "5.0"; only the first character is
    // checked.
    std::string v = tarvel::Settings::shared().string("systemVersion");
    // Screens compare the version as a number, so a setting that does not start with one falls back.
    if (v.empty() || !(v[0] >= '0' && v[0] <= '9')) return "5.0";
    return v;
}

void UIDevice::resetForTesting() {
    std::lock_guard lock(mutex_);
    installId_.clear();
}

std::optional<std::string> CTCarrier::carrierName() const {
    std::string name = tarvel::Settings::shared().string("carrier");
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<CTCarrier> CTTelephonyNetworkInfo::subscriberCellularProvider() const {
    CTCarrier carrier;
    if (!carrier.carrierName()) return std::nullopt;
    return carrier;
}
