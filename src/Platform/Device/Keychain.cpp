/*
 * Stores, finds and deletes secrets by service and account through an exchangeable backend. The
 * static Keychain calls fetch the current backend and the service name anew each time and forward
 * to them. The backend is a process-wide pointer, filled on first use with the Secret Service one.
 * That one checks for a session bus before it calls libsecret and turns errors into a plain "no"
 * plus a log line; the other is a map in memory. Items do not move when the backend is switched.
 */
#include "Platform/Device/Keychain.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"

#include <libsecret/secret.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

// The items live in this object, so they vanish with the last pointer to it.
class MemoryBackend final : public KeychainBackend {
public:
    bool set(const std::string& service, const std::string& account, const std::string& secret) override {
        std::lock_guard lock(mutex_);
        // Indexing inserts a missing item and overwrites an existing one, which keeps one item per
        // pair.
        items_[{service, account}] = secret;
        return true;
    }
    std::optional<std::string> get(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        auto it = items_.find({service, account});
        if (it == items_.end()) return std::nullopt;
        return it->second;
    }
    bool remove(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        // Erasing an absent key does nothing, so the answer is true either way.
        items_.erase({service, account});
        return true;
    }

private:
    std::mutex mutex_;
    // A pair as key keeps ("a", "bc") apart from ("ab", "c"), which one joined string would not.
    std::map<std::pair<std::string, std::string>, std::string> items_;
};

// The attribute names must match those passed in the store, lookup and clear calls below. Changing
// them or the schema name would leave items already saved unfindable. The null entry ends the
// list.
const SecretSchema* passwordSchema() {
    static const SecretSchema schema = {"org.tarvel.GenericPassword",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Without a session bus address GDBus would try to autolaunch a bus of its own (an outside program, and a bus
// no keyring listens on); with neither the variable nor the usual per-user socket there is no Secret Service.
bool sessionBusConfigured() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A variable that is set but empty counts as unset.
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// The libsecret calls are synchronous, so the calling thread waits for the keyring's answer.
class SecretServiceBackend final : public KeychainBackend {
public:
    bool set(const std::string& service, const std::string& account, const std::string& secret) override {
        if (!available()) return false;
        GError* error = nullptr;
        // The label is only for display in keyring tools; lookups go by the two attributes.
        std::string label = service + " (" + account + ")";
        // The attributes are name and value pairs that a final nullptr must end.
        gboolean ok = secret_password_store_sync(passwordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 secret.c_str(), nullptr, &error, "service", service.c_str(), "account",
                                                 account.c_str(), nullptr);
        // failed() comes first so that an error is logged and freed whatever ok says.
        return !failed(error) && ok;
    }
    std::optional<std::string> get(const std::string& service, const std::string& account) override {
        if (!available()) return std::nullopt;
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(passwordSchema(), nullptr, &error, "service", service.c_str(),
                                                   "account", account.c_str(), nullptr);
        // A null result without an error means that no item matches, which is an ordinary answer
        // and is not logged.
        if (failed(error) || !found) return std::nullopt;
        std::string value(found);
        // The found string belongs to the caller and must go back through libsecret's own free
        // function, after the copy is made.
        secret_password_free(found);
        return value;
    }
    bool remove(const std::string& service, const std::string& account) override {
        if (!available()) return false;
        GError* error = nullptr;
        // The call's own result is ignored: it is false when nothing matched, which still leaves
        // no item, so only an error counts as failure.
        secret_password_clear_sync(passwordSchema(), nullptr, &error, "service", service.c_str(), "account",
                                   account.c_str(), nullptr);
        return !failed(error);
    }

private:
    bool available() {
        if (sessionBusConfigured()) return true;
        // exchange() sets the flag and tells its old value in one step, so only one of several
        // threads logs.
        if (!warned_.exchange(true))
            tarvel::log::warning("Keychain: no Secret Service answers; passwords and tokens are not remembered (no "
                                 "session bus)");
        return false;
    }
    // The reason, never the secret or the account, goes to the log; a missing service is said once only.
    bool failed(GError* error) {
        if (!error) return false;
        bool unavailable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR;
        // Two G_IO_ERROR failures in a row give one line, while an error from another domain is
        // logged each time.
        if (!unavailable || !warned_.exchange(true)) {
            std::string what = unavailable ? "no Secret Service answers; passwords and tokens are not remembered ("
                                           : "keychain request failed (";
            tarvel::log::warning("Keychain: " + what + error->message + ")");
        }
        g_error_free(error);
        return true;
    }
    // Shared by available() and failed(), so whichever comes first uses up the single notice for
    // this object.
    std::atomic<bool> warned_{false};
};

// Guards the pointer only; the backend's own work runs outside this lock.
std::mutex gBackendMutex;
std::shared_ptr<KeychainBackend> gBackend;

} // namespace

std::shared_ptr<KeychainBackend> makeMemoryKeychainBackend() {
    return std::make_shared<MemoryBackend>();
}
std::shared_ptr<KeychainBackend> makeSecretServiceKeychainBackend() {
    return std::make_shared<SecretServiceBackend>();
}

// The fixed prefix comes first, so a user called "share:x" becomes "login:share:x" and still
// cannot match a share token.
std::string Keychain::loginAccount(std::string_view userName) {
    return std::string(kLoginPrefix) + std::string(userName);
}

std::string Keychain::shareTokenAccount(std::string_view recordKey, std::string_view field) {
    return std::string(kShareTokenPrefix) + std::string(recordKey) + "/" + std::string(field);
}

// Read on each call, so items saved under an earlier value of the setting are no longer found
// after it changes.
std::string Keychain::serviceName() {
    return tarvel::Settings::shared().string("keychainService", "tarvel");
}

// Passing null makes the next backend() call build the default again.
void Keychain::setBackend(std::shared_ptr<KeychainBackend> b) {
    std::lock_guard lock(gBackendMutex);
    gBackend = std::move(b);
}

std::shared_ptr<KeychainBackend> Keychain::backend() {
    std::lock_guard lock(gBackendMutex);
    // Created under the lock, so two first callers get the same object.
    if (!gBackend) gBackend = makeSecretServiceKeychainBackend();
    return gBackend;
}

void Keychain::useMemoryStore() {
    setBackend(makeMemoryKeychainBackend());
}
void Keychain::useSecretService() {
    setBackend(makeSecretServiceKeychainBackend());
}

bool Keychain::setPassword(const std::string& account, const std::string& password) {
    // The returned shared pointer keeps the backend alive for the whole call, even if another
    // thread replaces it meanwhile.
    return backend()->set(serviceName(), account, password);
}

std::optional<std::string> Keychain::password(const std::string& account) {
    return backend()->get(serviceName(), account);
}

bool Keychain::deletePassword(const std::string& account) {
    return backend()->remove(serviceName(), account);
}
