#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Where a backend keeps generic password items, each found by (service, account).
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;
    // Adds the item or replaces its secret (at most one item per service and account).
    virtual bool set(const std::string& service, const std::string& account, const std::string& secret) = 0;
    virtual std::optional<std::string> get(const std::string& service, const std::string& account) = 0;
    // Answers true when no item is left, whether or not there was one.
    virtual bool remove(const std::string& service, const std::string& account) = 0;
};

// The system keychain: passwords and tokens, never in a file in the clear.
//
// Items live in the desktop's Secret Service (libsecret) under the service name of the setting
// "keychainService". Tests switch to an in-memory store with useMemoryStore(). When no Secret Service answers,
// one log line says so and nothing is remembered: get() finds nothing and set() answers false.
//
// Accounts: callers keep their kinds of item apart by prefix, so that no user name can ever reach a share
// token. Build accounts with the helpers below rather than by hand:
//   loginAccount("alice")                            -> "login:alice"          (a member's saved password)
//   shareTokenAccount("ZBSHARE_AUTH_DATA_X", "openkey") -> "share:ZBSHARE_AUTH_DATA_X/openkey"
class Keychain {
public:
    static constexpr std::string_view kLoginPrefix = "login:";
    static constexpr std::string_view kShareTokenPrefix = "share:";
    static std::string loginAccount(std::string_view userName);
    static std::string shareTokenAccount(std::string_view recordKey, std::string_view field);

    static bool setPassword(const std::string& account, const std::string& password);
    static std::optional<std::string> password(const std::string& account);
    static bool deletePassword(const std::string& account);

    // The setting "keychainService", else "tarvel".
    static std::string serviceName();

    static void useMemoryStore();   // a fresh, empty store (tests)
    static void useSecretService(); // the default
    static void setBackend(std::shared_ptr<KeychainBackend> backend);
    static std::shared_ptr<KeychainBackend> backend();
};

std::shared_ptr<KeychainBackend> makeMemoryKeychainBackend();
std::shared_ptr<KeychainBackend> makeSecretServiceKeychainBackend();
