/*
 * Builds usage-statistics records and converts them to and from JSON. A record starts either in
 * init(), which fills it from the device functions and the clock, or in initWithDict(), which
 * rebuilds it from its dictionary form; toDict() writes both kinds back out. Fields stay texts in
 * memory whatever their JSON type, so turning some of them into numbers is left to toDict(). The
 * hardware identifier lives in one process-wide state behind a mutex and is kept after the first
 * macaddress() call that succeeds.
 */
#include "Classes/ZBStat/ZBStatData.h"

#include "Classes/ZBStat/ZBStatDevice.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace {

constexpr const char* kAppName = "Tarvel论坛";

struct MacState {
    std::mutex mutex;
    bool computed = false;
    std::optional<std::string> value;
};

MacState& macState() {
    // Allocated once and never deleted, so the mutex stays usable even for code that runs while
    // static objects are destroyed at exit.
    static auto* state = new MacState();
    return *state;
}

std::string secondsText(double seconds) {
    char buf[64];
    // "%lf" prints six decimals: 1700000000.25 becomes "1700000000.250000". The fraction is lost
    // only later, in toDict().
    std::snprintf(buf, sizeof buf, "%lf", seconds);
    return buf;
}

} // namespace

std::string ZBStatData::formatMacAddress(const unsigned char bytes[6]) {
    char buf[32];
    // "%x" does not pad, so the length varies from 6 to 12 characters: the bytes 00 1a 0b ff 05 10
    // give "01ABFF510".
    std::snprintf(buf, sizeof buf, "%x%x%x%x%x%x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
    std::string text(buf);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::optional<std::string> ZBStatData::macaddress() {
    auto& state = macState();
    std::lock_guard lock(state.mutex);
    // The lock is held through the probing below, so callers that arrive together wait for one
    // result instead of each probing the interfaces.
    if (state.computed) return state.value;
    const auto bytes = zbstat::device::hardwareAddressBytes();
    if (!bytes || bytes->size() != 6) {
        tarvel::log::warning("Error: no network interface gives a link-layer address");
        return std::nullopt; // tried again next time: an interface may come up later
    }
    state.value = formatMacAddress(reinterpret_cast<const unsigned char*>(bytes->data()));
    state.computed = true;
    return state.value;
}

void ZBStatData::resetMacAddressForTests() {
    auto& state = macState();
    std::lock_guard lock(state.mutex);
    state.computed = false;
    state.value.reset();
}

std::shared_ptr<ZBStatData> ZBStatData::init() {
    auto data = std::make_shared<ZBStatData>();
    data->app_ = kAppName;
    data->version_ = zbstat::device::bundleVersion();
    data->platform_ = zbstat::device::platformCode();
    data->deviceid_ = macaddress();
    data->provider_ = zbstat::device::carrierName();
    data->screen_ = zbstat::device::screenText();
    data->model_ = zbstat::device::model();
    // One clock reading serves both times, so a fresh record starts and ends at the same moment.
    // Event, eventobj, optime, page and channel stay nil, and so out of the dictionary, until a
    // setter fills them.
    const std::string now = secondsText(tarvel::RunLoop::main().clock().wallTime());
    data->starttime_ = now;
    data->endtime_ = now;
    data->network_ = zbstat::device::networkType();
    // The device id is a lasting hardware identifier: it goes to the statistics server, never into the log.
    tarvel::log::info(tarvel::log::maskJson(data->toDict().dump(), {"deviceid"}));
    return data;
}

std::shared_ptr<ZBStatData> ZBStatData::initWithDict(const nlohmann::ordered_json& dict) {
    auto data = std::make_shared<ZBStatData>();
    // A nested object or array is kept as its JSON text. Since a missing key gives an empty text
    // and not nil, a rebuilt record writes all its keys: one saved without "event" comes back from
    // toDict() with "event" 0.
    const auto read = [&dict](const char* key) -> Field {
        if (!dict.is_object()) return std::string();
        const auto it = dict.find(key);
        if (it == dict.end() || it->is_null()) return std::string();
        if (it->is_object() || it->is_array()) return it->dump();
        return tarvel::text::jsonText(*it);
    };
    data->app_ = read("app");
    data->version_ = read("version");
    data->platform_ = read("platform");
    data->deviceid_ = read("deviceid");
    data->event_ = read("event");
    data->eventobj_ = read("eventobj");
    data->optime_ = read("optime");
    data->page_ = read("page");
    data->provider_ = read("provider");
    data->screen_ = read("screen");
    data->model_ = read("model");
    data->starttime_ = read("starttime");
    data->endtime_ = read("endtime");
    data->channel_ = read("channel");
    data->network_ = read("network");
    return data;
}

nlohmann::ordered_json ZBStatData::toDict() const {
    nlohmann::ordered_json dict = nlohmann::ordered_json::object();
    const auto text = [&dict](const char* key, const Field& value) {
        if (value) dict[key] = *value;
    };
    // Whole seconds as 64-bit numbers: the same JSON the server reads, and no overflow in 2038.
    const auto number = [&dict](const char* key, const Field& value) {
        if (value) dict[key] = static_cast<int64_t>(tarvel::text::longLongValue(*value));
    };
    // An ordered_json object keeps insertion order, so the order of these calls is the order of
    // the keys in the saved and sent text.
    text("app", app_);
    text("version", version_);
    number("platform", platform_);
    text("deviceid", deviceid_);
    number("event", event_);
    text("eventobj", eventobj_);
    number("optime", optime_);
    text("page", page_);
    text("provider", provider_);
    text("screen", screen_);
    text("model", model_);
    number("starttime", starttime_);
    number("endtime", endtime_);
    text("channel", channel_);
    text("network", network_);
    return dict;
}
