#pragma once
// Where zqc-cli's add and remove take the contributor's name and password.

#include <optional>
#include <string>

#include "cli/cli.h"

namespace zqc {
class PasswordStore;
}

namespace zqc::cli {

/// What the command line says of the credentials.
struct CredentialOptions {
    std::optional<std::string> user;  ///< --user, UTF-8
    bool passwordFromInput = false;   ///< --password-stdin
};

/// The credentials a contributor's command sends, or why there are none.
struct CredentialChoice {
    std::optional<Credentials> credentials;
    std::string error;  ///< when none: the refusal and the source looked at, UTF-8; never a password
};

/// One source decides, the first that is given: --user with one line of
/// environment.input (its LF or CR LF removed), else ZQC_USER with
/// ZQC_PASSWORD, else environment.storedCredentials. That source must give
/// both, neither empty; a source is never completed from a later one, so a
/// name is never sent with another user's password. Terminal text becomes
/// Windows-1252.
CredentialChoice ChooseCredentials(const CredentialOptions& options, const CliEnvironment& environment);

/// PreferenceUser of zqc.prefs in the current directory and the password as
/// ReadPreferences finds it (the file's own, else the one in store).
Credentials ReadStoredCredentials(PasswordStore& store);

}  // namespace zqc::cli
