/*
 * Picks the server setting from three optional sources and parses it into a usable server. Both
 * texts from outside the preferences file are converted first, so that whatever wins is in
 * Windows-1252. A setting that fails to parse is kept beside the fallback server, because
 * BadServerSettingText quotes it and names its source.
 */
#include "ui/app/server_choice.h"

#include "core/text.h"
#include "core/text_pair.h"

namespace zqc {

namespace {

std::optional<std::string> NonEmpty(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return text;
}

std::optional<std::string> NonEmptyUtf8(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return Utf8ToCp1252(*text);
}

// Where the setting came from, as the user wrote it there.
std::string SourceName(ServerSettingSource source) {
    switch (source) {
        case ServerSettingSource::CommandLine: return "--server";
        case ServerSettingSource::Variable: return "ZQC_SERVER";
        case ServerSettingSource::Preferences: return "PreferenceServer (zqc.prefs)";
        case ServerSettingSource::Default: break;
    }
    return "localhost";
}

}  // namespace

ServerChoice ChooseServer(const std::optional<std::string>& commandLine, const std::optional<std::string>& variable,
                          const std::string& preferencesServer) {
    ServerChoice choice;
    // Empty texts become nothing before the choice, so they cannot hide a lower source: with
    // --server "" and ZQC_SERVER "h:81", the setting is "h:81" from the variable.
    choice.setting =
        ChooseServerSetting(NonEmptyUtf8(commandLine), NonEmptyUtf8(variable), NonEmpty(preferencesServer));
    if (const std::optional<ServerConfig> parsed = ParseServerSetting(choice.setting.text)) {
        choice.server = *parsed;
    } else {
        // The server member keeps its default value here; only the flag tells this case from a
        // setting that parsed.
        choice.settingIsBad = true;
    }
    return choice;
}

std::string BadServerSettingText(const ServerSetting& setting) {
    const std::string source = SourceName(setting.source);
    // The accented letters are Windows-1252 bytes. A hex escape takes in every hex digit after it,
    // so a letter from a to f right behind one needs a split literal.
    return Lang("Le r\xE9glage du serveur \"" + setting.text + "\" (" + source +
                    ") n'est pas valable : il faut un nom d'h\xF4te ou h\xF4te:port, une adresse IPv6 entre "
                    "crochets ([::1]:8080) (port de 1 \xE0 65535).\n"
                    "Le programme utilise localhost, port 80.",
                "The server setting \"" + setting.text + "\" (" + source +
                    ") is not valid: it must be a host name or host:port, an IPv6 address in brackets "
                    "([::1]:8080) (port 1 to 65535).\n"
                    "The program uses localhost, port 80.");
}

}  // namespace zqc
