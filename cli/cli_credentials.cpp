#include "cli/cli_credentials.h"

#include <istream>

#include "cli/cli_texts.h"
#include "cli/cli_usage.h"
#include "core/preferences.h"
#include "core/text.h"

namespace zqc::cli {

namespace {

CredentialChoice Decide(std::string user, std::string password, std::string_view source) {
    if (user.empty() || password.empty()) {
        return {std::nullopt, Cp1252ToUtf8(CliTexts::MissingCredentials()) + " (" + std::string(source) + ")"};
    }
    return {Credentials{std::move(user), std::move(password)}, {}};
}

// Terminal text in Windows-1252: a character that cannot go is refused, the
// password's unnamed, so that no part of it is ever shown.
CredentialChoice DecideTerminal(const std::string& user, const std::string& password, std::string_view userSource,
                                std::string_view source) {
    std::string name;
    if (auto error = ToCp1252(user, userSource, name)) return {std::nullopt, error->message};
    if (FirstCharacterOutsideCp1252(password)) {
        return {std::nullopt, Localized("le mot de passe contient un caract\xE8re que Windows-1252 n'a pas",
                                        "the password holds a character that Windows-1252 cannot carry")};
    }
    return Decide(std::move(name), Utf8ToCp1252(password), source);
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
    if (options.user || options.passwordFromInput) {
        return DecideTerminal(options.user.value_or(""), ReadPasswordLine(environment.input), "--user",
                              "--user, --password-stdin");
    }
    if (environment.userVariable || environment.passwordVariable) {
        return DecideTerminal(environment.userVariable.value_or(""), environment.passwordVariable.value_or(""),
                              "ZQC_USER", "ZQC_USER, ZQC_PASSWORD");
    }
    Credentials stored;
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
