#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// One usage-statistics record: an app record ("1"), a page view ("2"), an API call ("3") or a click ("4"), with
// the device's description and the record's times. Its dictionary form is both what is saved in the user defaults
// and what goes to the statistics server. A field is nil (absent from the dictionary) or a text.
class ZBStatData {
  public:
    using Field = std::optional<std::string>;

    // A fresh record: the application, version, platform, device id, carrier, screen, model, network type and
    // the creation time as start and end time. Logs the record (device id masked).
    static std::shared_ptr<ZBStatData> init();
    // A record rebuilt from its dictionary form: every field is a text, the empty text where the key was missing
    // or null; no device probing.
    static std::shared_ptr<ZBStatData> initWithDict(const nlohmann::ordered_json& dict);

    // The fields that are not nil, in the record's order; platform, event, optime, starttime and endtime as whole
    // numbers (fraction dropped; 0 for an empty text).
    nlohmann::ordered_json toDict() const;

    // The device identifier: the link-layer address of the statistics interface as upper-case hex, each byte
    // without its leading zero; computed once per run. Nil when no interface gives one.
    static std::optional<std::string> macaddress();
    // The same formatting over six bytes.
    static std::string formatMacAddress(const unsigned char bytes[6]);
    // Forgets the kept identifier (tests).
    static void resetMacAddressForTests();

#define ZBSTAT_FIELD(name, setter)                                                                                     \
    const Field& name() const {                                                                                        \
        return name##_;                                                                                                \
    }                                                                                                                  \
    void setter(Field v) {                                                                                             \
        name##_ = std::move(v);                                                                                        \
    }
    ZBSTAT_FIELD(app, setApp)
    ZBSTAT_FIELD(version, setVersion)
    ZBSTAT_FIELD(platform, setPlatform)
    ZBSTAT_FIELD(deviceid, setDeviceid)
    ZBSTAT_FIELD(event, setEvent)
    ZBSTAT_FIELD(eventobj, setEventobj)
    ZBSTAT_FIELD(optime, setOptime)
    ZBSTAT_FIELD(page, setPage)
    ZBSTAT_FIELD(provider, setProvider)
    ZBSTAT_FIELD(screen, setScreen)
    ZBSTAT_FIELD(model, setModel)
    ZBSTAT_FIELD(starttime, setStarttime)
    ZBSTAT_FIELD(endtime, setEndtime)
    ZBSTAT_FIELD(channel, setChannel)
    ZBSTAT_FIELD(network, setNetwork)
#undef ZBSTAT_FIELD

    bool statFinished() const {
        return statFinished_;
    }
    void setStatFinished(bool v) {
        statFinished_ = v;
    }

  private:
    Field app_, version_, platform_, deviceid_, event_, eventobj_, optime_, page_, provider_, screen_, model_,
        starttime_, endtime_, channel_, network_;
    bool statFinished_ = false;
};

using ZBStatDataPtr = std::shared_ptr<ZBStatData>;
