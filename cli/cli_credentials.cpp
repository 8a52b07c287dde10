/*
 * Picks the one source that the name and password come from and turns it into either a pair or an
 * error. ChooseCredentials tests the sources in turn and passes what the first one holds to
 * Decide, which refuses a pair with an empty half and names the source in the message.
 */
#include "cli/cli_credentials.h"

#include <istream>

#include "cli/cli_texts.h"
#include "core/preferences.h"
#include "core/text.h"

namespace zqc::cli {

namespace {

CredentialChoice Decide(std::string user, std::string password, std::string_view source) {
    if (user.empty() || password.empty()) {
        return {std::nullopt, CliTexts::MissingCredentials() + " (" + std::string(source) + ")"};
    }
    return {Credentials{std::move(user), std::move(password)}, {}};
}

// One line, as a shell's echo or a here-string gives it.
std::string ReadPasswordLine(std::istream* input) {
    std::string line;
    if (input == nullptr || !std::getline(*input, line)) return {};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

CredentialChoice ChooseCredentials(const CredentialOptions& options, const CliEnvironment& environment) {
    // Either option alone selects this branch, so a password that could not be read becomes an
    // empty string that Decide refuses, and the variables are not consulted.
    if (options.user || options.passwordFromInput) {
        return Decide(Utf8ToCp1252(options.user.value_or("")), Utf8ToCp1252(ReadPasswordLine(environment.input)),
                      "--user, --password-stdin");
    }
    if (environment.userVariable || environment.passwordVariable) {
        return Decide(Utf8ToCp1252(environment.userVariable.value_or("")),
                      Utf8ToCp1252(environment.passwordVariable.value_or("")), "ZQC_USER, ZQC_PASSWORD");
    }
    Credentials stored;
    // Without a callback both halves stay empty and Decide refuses them.
    if (environment.storedCredentials) stored = environment.storedCredentials();
    return Decide(std::move(stored.user), std::move(stored.password), "zqc.prefs");
}

Credentials ReadStoredCredentials(PasswordStore& store) {
    Preferences preferences;
    preferences.FilePath = PreferencesFilePath();
    ReadPreferences(preferences, store);
    return {preferences.User, preferences.Password};
}

}  // namespace zqc::cli
