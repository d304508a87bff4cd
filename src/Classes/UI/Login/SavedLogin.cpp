/*
 * Keeps one login record in the user defaults and its password in the keychain. Reading starts in
 * storedRecord(), which checks the shape, and read() then moves a password still sitting in the
 * slot into the keychain. Both saving calls end in write(), which puts the password away first and
 * lowers the flags if that fails. Every change of the record ends in store().
 */
#include "Classes/UI/Login/SavedLogin.h"

#include "Platform/Device/Keychain.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSUserDefaults.h"

namespace {

NSUserDefaults& defaults() {
    return NSUserDefaults::standardUserDefaults();
}

std::optional<SavedLogin::Record> storedRecord() {
    auto value = defaults().objectForKey(SavedLogin::kDefaultsKey);
    // The size test lets read() and logout() index the slots without checking again.
    if (!value || !value->is_array() || value->size() != 4) return std::nullopt;
    SavedLogin::Record record;
    for (const auto& item : *value) {
        if (!item.is_string()) return std::nullopt;
        record.push_back(item.get<std::string>());
    }
    return record;
}

} // namespace

void SavedLogin::store(const Record& record) {
    NSUserDefaults::Value array = NSUserDefaults::Value::array();
    for (const auto& text : record)
        array.push_back(text);
    defaults().setObject(array, kDefaultsKey);
    defaults().synchronize();
}

std::optional<SavedLogin::Record> SavedLogin::read() {
    auto record = storedRecord();
    // Once the slot has been emptied, reads end here and leave the keychain alone.
    if (!record || (*record)[kPasswordSlot].empty()) return record;

    // A record of an earlier version: its password sits in the clear in the user defaults. Move it into the
    // keychain (unless the keychain already holds one for that name) and empty the slot once it is safe there.
    const std::string& name = (*record)[kName];
    bool safe = name.empty(); // a password of no name opens nothing: it can simply go
    if (!safe) {
        const std::string account = Keychain::loginAccount(name);
        // An entry already in the keychain wins: setPassword() is then skipped and the slot's text
        // is dropped below.
        safe = Keychain::password(account).has_value() || Keychain::setPassword(account, (*record)[kPasswordSlot]);
    }
    if (!safe) {
        tarvel::log::warning("saved login: the keychain did not take the password of the earlier record; it "
                             "stays where it was");
        // The slot is still filled, so the next read() tries the move again; until then
        // passwordFor() falls back to the slot.
        return record;
    }
    (*record)[kPasswordSlot].clear();
    store(*record);
    return record;
}

SavedLogin::Record SavedLogin::readOrEmpty() {
    auto record = read();
    return record ? *record : emptyRecord();
}

std::string SavedLogin::passwordFor(const Record& record) {
    if (record.size() != 4) return {};
    if (!record[kName].empty()) {
        if (auto kept = Keychain::password(Keychain::loginAccount(record[kName]))) return *kept;
    }
    return record[kPasswordSlot];
}

SavedLogin::Record SavedLogin::write(const std::string& name, const std::string& password, std::string remember,
                                     std::string autoLogin) {
    if (remember == "1" || autoLogin == "1") {
        if (!Keychain::setPassword(Keychain::loginAccount(name), password)) {
            tarvel::log::warning("saved login: the keychain refused the password; remember and auto-login are "
                                 "off");
            // Both flags fall together. For "ann" with "1", "0" and a refusing keychain the record
            // becomes "ann", "", "0", "0", and notKept() answers true for it.
            remember = "0";
            autoLogin = "0";
        }
    }
    Record record{name, "", std::move(remember), std::move(autoLogin)};
    store(record);
    return record;
}

SavedLogin::Record SavedLogin::saveLogin(const std::string& name, const std::string& password,
                                         const std::string& remember, const std::string& autoLogin) {
    return write(name, password, remember, autoLogin);
}

SavedLogin::Record SavedLogin::saveRegistration(const std::string& name, const std::string& password) {
    return write(name, password, "1", "1");
}

bool SavedLogin::notKept(const Record& written, const std::string& remember, const std::string& autoLogin) {
    // Nothing was asked for, so nothing can have been lost: "0", "0" answers false whatever was
    // written.
    if (remember != "1" && autoLogin != "1") return false;
    return written.size() != 4 || (written[kRemember] != "1" && written[kAutoLogin] != "1");
}

void SavedLogin::logout() {
    // The record as stored, without moving a legacy password first: it is deleted either way.
    if (auto record = storedRecord(); record && !(*record)[kName].empty())
        Keychain::deletePassword(Keychain::loginAccount((*record)[kName]));
    // Runs even when no usable record was found, so a value of the wrong shape is replaced as
    // well.
    store(emptyRecord());
}
