#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One microblog platform's authorization record: the token its authorization page handed back, when it was
// obtained and how long it lives. The record lives in the user defaults under `cacheKey` as a dictionary of
// texts keyed by field name, except the credentials ("access_token", "refresh_token", "openkey"), which live
// only in the keychain, one item per record key and field (Keychain::shareTokenAccount).
//
// When the keychain cannot keep a credential (no Secret Service), the binding lasts for this run only and one
// warning says so: a credential is never written to the defaults or any other file.
class ZBShareAuthData {
public:
    using Dict = nlohmann::ordered_json;
    using Field = std::optional<std::string>; // nil: unset (absent from the stored dictionary)

    // The fields that are credentials.
    static bool isTokenField(const std::string& name);

    virtual ~ZBShareAuthData() = default;
    ZBShareAuthData(const ZBShareAuthData&) = delete;
    ZBShareAuthData& operator=(const ZBShareAuthData&) = delete;

    // Replaces every field from the dictionary (missing or null: the empty text; numbers as their decimal
    // text), stamps an empty authTime with now, then saves.
    virtual void fillDataWithDict(const Dict& dict);
    // Every field that is set, under its own name.
    virtual Dict toDict() const;
    // Reads the stored record (keychain values win over the dictionary's) and fills from it; nothing stored:
    // every field stays unset.
    void loadData();
    // Writes toDict() without the credentials to the defaults, the credentials to the keychain (an unset or
    // empty one deletes its item).
    void saveData();
    virtual void logout() {}
    // YES when the record cannot be used for sharing.
    virtual bool tokenExpired() const { return true; }

    const std::string& cacheKey() const { return cacheKey_; }
    void setCacheKey(std::string key) { cacheKey_ = std::move(key); }
    const std::string& platformName() const { return platformName_; }
    void setPlatformName(std::string name) { platformName_ = std::move(name); }

    // The field of that name (nil for an unknown name, or unset).
    Field field(const std::string& name) const;

protected:
    ZBShareAuthData() = default;
    // The record's fields in declaration order, by name.
    virtual std::vector<std::pair<const char*, Field*>> fields() = 0;
    std::vector<std::pair<const char*, const Field*>> constFields() const;

    // Shared expiry rule: no token or no authTime, or past authTime + expires_in - 1800 s.
    static bool expiredAt(const Field& token, const Field& authTime, const Field& expiresIn, double now);
    static double now();

private:
    std::string cacheKey_;
    std::string platformName_;
};

using ZBShareAuthDataPtr = std::shared_ptr<ZBShareAuthData>;
