#pragma once

#include <optional>
#include <string>
#include <vector>

// The saved login: the one place a member's login survives from one run to the next. It is the user default
// "LLUK", exactly four texts:
//   [0] the user name of the last login or registration (empty after logout)
//   [1] the password slot, always written empty (earlier versions kept the password here)
//   [2] remember flag: "1" fills the password in on the login screen
//   [3] auto-login flag: "1" logs in at start-up
// The password itself lives in the keychain under Keychain::loginAccount(name).
//
// Every reader and writer goes through this class, so a record of another shape (missing, not an array, three
// texts, a number inside) reads as missing everywhere, and no writer ever leaves a password in the slot.
// Nothing here writes a record or a password to the log.
class SavedLogin {
public:
    static constexpr const char* kDefaultsKey = "LLUK";
    enum Index { kName = 0, kPasswordSlot = 1, kRemember = 2, kAutoLogin = 3 };
    using Record = std::vector<std::string>;

    // The stored record when it is exactly four texts, else nullopt. A password found in the slot moves into the
    // keychain here, and once it is there the record is rewritten with an empty slot (a keychain that refuses
    // it leaves the record as it was: the slot stays the password).
    static std::optional<Record> read();
    // read(), or the record of nobody: "", "", "0", "0".
    static Record readOrEmpty();
    static Record emptyRecord() { return {"", "", "0", "0"}; }

    // The password for the record's name: the keychain's, else a non-empty slot; empty when there is none.
    static std::string passwordFor(const Record& record);

    // --- writers; each replaces the whole record.
    // An accepted login: the name as sent, an empty slot and the screen's flags. With either flag "1" the
    // password is kept in the keychain; when the keychain refuses it both flags are written "0" (with a
    // warning), so the record never promises a password that is not there. Both "0": the keychain is left
    // alone. Answers the record written.
    static Record saveLogin(const std::string& name, const std::string& password, const std::string& remember,
                            const std::string& autoLogin);
    // An accepted registration: the name, an empty slot, "1", "1", and the password in the keychain (the same
    // fall-back to "0", "0" when the keychain refuses it). Answers the record written.
    static Record saveRegistration(const std::string& name, const std::string& password);
    // Whether a writer asked for a flag ("1") that the record it wrote does not hold: the keychain refused the
    // password, so the login will not be remembered.
    static bool notKept(const Record& written, const std::string& remember, const std::string& autoLogin);
    // Logout: the password of the name the record held is deleted, and the record becomes "", "", "0", "0".
    static void logout();

private:
    static Record write(const std::string& name, const std::string& password, std::string remember,
                        std::string autoLogin);
    static void store(const Record& record);
};
