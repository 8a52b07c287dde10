#pragma once
// Where the contributor's password is kept between runs: the platform's secret
// store, or, when none can be reached, memory for the rest of the run.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/secret_store.h"

namespace zqc {

/// Where a saved password went.
enum class PasswordKept {
    InStore,       ///< the secret store holds it for later runs
    InMemoryOnly,  ///< no store could be reached; it lasts until the program ends
};

/// A keeper of passwords (8-bit text) by entry name; tests put a fake in its place.
class PasswordStore {
public:
    virtual ~PasswordStore() = default;

    /// The password kept under entry; nullopt when none is.
    virtual std::optional<std::string> Load(const std::string& entry) = 0;

    /// Keeps password under entry, replacing an older one (an empty password
    /// removes the stored one), and says where it went.
    virtual PasswordKept Save(const std::string& entry, const std::string& password) = 0;
};

/// The platform's secret store (UTF-8 on its side), with memory standing in for
/// it while it cannot be reached.
class SecretStoreWithMemoryFallback final : public PasswordStore {
public:
    using LoadFunction = std::function<platform::SecretLookup(const std::string&)>;
    using SaveFunction = std::function<platform::SecretStoreStatus(const std::string&, const std::string&)>;

    /// Over platform::LoadSecret and platform::SaveSecret.
    SecretStoreWithMemoryFallback();

    /// Over the given store functions, which take and give UTF-8 text.
    SecretStoreWithMemoryFallback(LoadFunction load, SaveFunction save);

    /// A password saved to memory in this run, else the store's, else nullopt.
    std::optional<std::string> Load(const std::string& entry) override;

    /// Hands password to the store; when it cannot be reached, keeps it in memory.
    PasswordKept Save(const std::string& entry, const std::string& password) override;

private:
    LoadFunction load_;
    SaveFunction save_;
    std::map<std::string, std::string> memory_;
};

/// The one store of the process (the platform's store with the memory fallback).
PasswordStore& DefaultPasswordStore();

}  // namespace zqc
