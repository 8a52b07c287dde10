/*
 * Checks how the server is chosen from command line, environment variable and preferences, and how
 * a bad setting is reported. The choice is a plain function of the three texts, so most tests are
 * tables of input and expected host, port and source. Only the message text depends on shared
 * state, the current language.
 */
#include "ui/app/server_choice.h"

#include <gtest/gtest.h>

#include "core/language.h"

namespace zqc {
namespace {

// A setting without a port gets 80, and the upload path is the same whatever the source.
TEST(ChooseServer, TakesTheFirstSettingGivenAndReadsItsPort) {
    struct Case {
        const char* name;
        std::optional<std::string> commandLine;
        std::optional<std::string> variable;
        std::string preferences;
        std::string host;
        std::uint16_t port;
        ServerSettingSource source;
    };
    const Case cases[] = {
        {"command line first", "cmd:8001", "var:8002", "prefs:8003", "cmd", 8001, ServerSettingSource::CommandLine},
        {"then the variable", std::nullopt, "var:8002", "prefs:8003", "var", 8002, ServerSettingSource::Variable},
        {"then the preferences", std::nullopt, std::nullopt, "prefs", "prefs", 80, ServerSettingSource::Preferences},
        {"then localhost", std::nullopt, std::nullopt, "", "localhost", 80, ServerSettingSource::Default},
        {"an empty --server counts as none", "", "var", "", "var", 80, ServerSettingSource::Variable},
        {"an empty variable counts as none", std::nullopt, "", "prefs:81", "prefs", 81,
         ServerSettingSource::Preferences},
        {"blanks around are ignored", " host:8080 ", std::nullopt, "", "host", 8080,
         ServerSettingSource::CommandLine},
    };
    for (const Case& c : cases) {
        const ServerChoice choice = ChooseServer(c.commandLine, c.variable, c.preferences);
        EXPECT_FALSE(choice.settingIsBad) << c.name;
        EXPECT_EQ(choice.server.host, c.host) << c.name;
        EXPECT_EQ(choice.server.port, c.port) << c.name;
        EXPECT_EQ(choice.server.uploadPath, "/zqc/upload/") << c.name;
        EXPECT_EQ(choice.setting.source, c.source) << c.name;
    }
}

TEST(ChooseServer, ABadSettingFallsBackToLocalhostAndDoesNotTryTheNextOne) {
    // Ports run from 1 to 65535, so 0 and 65536 are just outside on either side. The others have a
    // port that is no number, no host, a blank inside, or a colon with nothing after it.
    for (const std::string bad : {"host:0", "host:65536", "host:http", ":80", "two words", "host:"}) {
        // The variable and the preferences are valid here, so a fallback to either would show as a
        // host other than localhost.
        const ServerChoice choice = ChooseServer(bad, "var:8002", "prefs");
        EXPECT_TRUE(choice.settingIsBad) << bad;
        EXPECT_EQ(choice.server.host, "localhost") << bad;
        EXPECT_EQ(choice.server.port, 80) << bad;
        EXPECT_EQ(choice.setting.text, bad) << bad;
    }
    // The same check holds for a setting that comes from the preferences.
    EXPECT_TRUE(ChooseServer(std::nullopt, std::nullopt, "prefs:99999").settingIsBad);
}

TEST(BadServerSettingText, NamesTheSettingAndItsSourceInBothLanguages) {
    const ServerSetting setting{"host:0", ServerSettingSource::Variable};
    SetCurrentLanguage(LanguageEnglish);
    EXPECT_EQ(BadServerSettingText(setting),
              "The server setting \"host:0\" (ZQC_SERVER) is not valid: it must be a host name or host:port, an IPv6 "
              "address in brackets ([::1]:8080) (port 1 to 65535).\nThe program uses localhost, port 80.");
    SetCurrentLanguage(LanguageFrench);
    EXPECT_EQ(BadServerSettingText(setting),
              "Le r\xE9glage du serveur \"host:0\" (ZQC_SERVER) n'est pas valable : il faut un nom d'h\xF4te ou "
              "h\xF4te:port, une adresse IPv6 entre crochets ([::1]:8080) (port de 1 \xE0 65535).\nLe programme utilise localhost, port 80.");
    // The language is shared by the whole process and would otherwise stay French for the tests
    // that follow.
    SetCurrentLanguage(LanguageAutomatic);
}

TEST(ChooseServer, TakesUtf8FromTheCommandLineAsWindows1252) {
    // The message shows the setting in the program's character set.
    const ServerChoice choice = ChooseServer("caf\xC3\xA9:0", std::nullopt, "");
    EXPECT_TRUE(choice.settingIsBad);
    EXPECT_EQ(choice.setting.text, "caf\xE9:0");
}

}  // namespace
}  // namespace zqc
