/*
 * Keeps one platform's authorization record in memory and in two stores, driven by the name and
 * field list that the subclass gives through fields(). Filling a record also saves it, and saving
 * splits it: credentials go to the keychain, the rest to the user defaults. Loading joins both
 * again and runs through the same fill. The cache key has to be set before loading or saving,
 * since both do nothing without it.
 */
#include "Classes/ZBShareKit/Base/ZBShareAuthData.h"

#include "Platform/Device/Keychain.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"

#include <cstdio>

namespace {

// In seconds, taken off the token's lifetime so that it counts as expired half an hour early.
constexpr double kExpiryMargin = 1800;

// One warning per run when the keychain will not keep a credential.
bool warnedNoKeychain = false;

std::string textOf(const nlohmann::ordered_json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return tarvel::text::jsonText(value);
}

// Whole seconds without exponent or decimals: 1700000000.6 becomes "1700000001".
std::string secondsText(double seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", seconds);
    return buffer;
}

} // namespace

// Decides where saveData() puts a field. A new credential field has to be named here, or its value
// is written to the user defaults.
bool ZBShareAuthData::isTokenField(const std::string& name) {
    return name == "access_token" || name == "refresh_token" || name == "openkey";
}

std::vector<std::pair<const char*, const ZBShareAuthData::Field*>> ZBShareAuthData::constFields() const {
    // The cast lets one virtual list serve reading and writing, so an override of fields() should
    // only hand out addresses and change nothing.
    std::vector<std::pair<const char*, const Field*>> out;
    for (auto& [name, value] : const_cast<ZBShareAuthData*>(this)->fields())
        out.emplace_back(name, value);
    return out;
}

ZBShareAuthData::Field ZBShareAuthData::field(const std::string& name) const {
    for (const auto& [n, value] : constFields())
        if (name == n) return *value;
    return std::nullopt;
}

// The same clock stamps authTime in ZBShareManager, so stamp and expiry check can be compared.
double ZBShareAuthData::now() {
    return tarvel::RunLoop::main().clock().wallTime();
}

void ZBShareAuthData::fillDataWithDict(const Dict& dict) {
    // Stays null for a record without an authTime field, which then gets no stamp.
    Field* authTime = nullptr;
    for (auto& [name, value] : fields()) {
        // A dictionary that is not an object is read like an empty one: every field becomes the
        // empty text.
        auto it = dict.is_object() ? dict.find(name) : dict.end();
        *value = it == dict.end() ? std::string() : textOf(*it);
        if (std::string(name) == "authTime") authTime = value;
    }
    if (authTime && authTime->value_or("").empty()) *authTime = secondsText(now());
    saveData();
}

ZBShareAuthData::Dict ZBShareAuthData::toDict() const {
    Dict out = Dict::object();
    // Credentials are included, and so are empty texts; only unset fields are left out.
    for (const auto& [name, value] : constFields())
        if (*value) out[name] = **value;
    return out;
}

void ZBShareAuthData::loadData() {
    if (cacheKey_.empty()) return;
    auto stored = NSUserDefaults::standardUserDefaults().dictionaryForKey(cacheKey_);
    // Leaving before the fill keeps the fields unset and writes no record.
    if (!stored) return;
    Dict dict = *stored;
    for (const auto& [name, value] : constFields()) {
        if (!isTokenField(name)) continue;
        // A credential found only in the dictionary is kept, and the save at the end of the fill
        // then moves it to the keychain.
        if (auto kept = Keychain::password(Keychain::shareTokenAccount(cacheKey_, name))) dict[name] = *kept;
    }
    fillDataWithDict(dict);
}

void ZBShareAuthData::saveData() {
    if (cacheKey_.empty()) return;
    Dict dict = Dict::object();
    for (const auto& [name, value] : constFields()) {
        if (!isTokenField(name)) {
            if (*value) dict[name] = **value;
            continue;
        }
        const std::string account = Keychain::shareTokenAccount(cacheKey_, name);
        // Deleting matters because loadData() prefers the keychain: a leftover item would bring an
        // old credential back. Storing is tried for each credential, even after the warning was
        // given.
        if (!*value || (*value)->empty()) {
            Keychain::deletePassword(account);
        } else if (!Keychain::setPassword(account, **value) && !warnedNoKeychain) {
            warnedNoKeychain = true;
            tarvel::log::warning("share: the keychain cannot keep the Weibo binding; it lasts until the client quits");
        }
    }
    NSUserDefaults::standardUserDefaults().setObject(dict, cacheKey_);
}

bool ZBShareAuthData::expiredAt(const Field& token, const Field& authTime, const Field& expiresIn, double now) {
    if (!token || token->empty() || !authTime || authTime->empty()) return true;
    // With authTime "1000000" and expires_in "7200" the limit is 1000000 + 7200 - 1800 = 1005400:
    // usable at 1005399, expired at 1005400.
    const double expiry =
        tarvel::text::doubleValue(*authTime) + tarvel::text::doubleValue(expiresIn.value_or("")) - kExpiryMargin;
    return expiry <= now;
}
