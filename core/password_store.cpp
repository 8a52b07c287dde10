/*
 * Tries the platform's secret store first when saving and falls back to a map in memory. Entries
 * and passwords are converted to UTF-8 on the way to the store and back on loading, while the map
 * keeps them as given.
 */
#include "core/password_store.h"

#include <utility>

#include "core/text.h"

namespace zqc {

SecretStoreWithMemoryFallback::SecretStoreWithMemoryFallback()
    : SecretStoreWithMemoryFallback(platform::LoadSecret, platform::SaveSecret) {}

SecretStoreWithMemoryFallback::SecretStoreWithMemoryFallback(LoadFunction load, SaveFunction save)
    : load_(std::move(load)), save_(std::move(save)) {}

std::optional<std::string> SecretStoreWithMemoryFallback::Load(const std::string& entry) {
    // A password kept in memory was saved after anything the store may hold.
    if (const auto kept = memory_.find(entry); kept != memory_.end()) return kept->second;
    const platform::SecretLookup lookup = load_(Cp1252ToUtf8(entry));
    if (lookup.status != platform::SecretStoreStatus::Ok || !lookup.secret) return std::nullopt;
    return Utf8ToCp1252(*lookup.secret);
}

PasswordKept SecretStoreWithMemoryFallback::Save(const std::string& entry, const std::string& password) {
    if (save_(Cp1252ToUtf8(entry), Cp1252ToUtf8(password)) == platform::SecretStoreStatus::Ok) {
        // Load looks in memory first, so an older copy left there would hide the password just
        // stored.
        memory_.erase(entry);
        return PasswordKept::InStore;
    }
    memory_[entry] = password;
    return PasswordKept::InMemoryOnly;
}

PasswordStore& DefaultPasswordStore() {
    static SecretStoreWithMemoryFallback store;
    return store;
}

}  // namespace zqc
