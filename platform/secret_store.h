#pragma once
// The per-user secret store (the desktop's Secret Service on Linux, the
// Credential Manager on Windows). Secrets and entry names are UTF-8 text;
// callers convert from the program's 8-bit text.

#include <optional>
#include <string>

namespace zqc::platform {

enum class SecretStoreStatus {
    Ok,           ///< the store answered
    Unavailable,  ///< no store could be reached; nothing was read or written
};

struct SecretLookup {
    SecretStoreStatus status = SecretStoreStatus::Unavailable;
    std::optional<std::string> secret;  ///< set only when the store holds an entry
};

/// Reads the secret stored under entry (an absolute file path, say).
SecretLookup LoadSecret(const std::string& entry);

/// Stores secret under entry, replacing an older one; an empty secret removes the entry.
SecretStoreStatus SaveSecret(const std::string& entry, const std::string& secret);

}  // namespace zqc::platform
