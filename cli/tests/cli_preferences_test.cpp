#include "cli/cli_preferences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/tests/file_temp_dir.h"

namespace zqc::cli {
namespace {

struct Case {
    const char* name;
    const char* file;  ///< content of ./zqc.prefs; null for no file
    std::optional<std::string> server;
    std::optional<int> language;
};

TEST(ReadCliPreferences, TakesServerAndLanguageFromTheCurrentDirectory) {
    const Case cases[] = {
        {"no file", nullptr, std::nullopt, std::nullopt},
        {"both keys, hand-written case",
         "[general]\r\npreferenceserver=10.1.2.3:8080 \r\nPreferenceLanguage = 1\r\n", "10.1.2.3:8080", 1},
        {"language only", "[General]\r\nPreferenceLanguage = 7\r\n", std::nullopt, 7},
        {"empty server is no server", "[General]\r\nPreferenceServer =\r\n", std::nullopt, std::nullopt},
        {"keys of another group", "[Contributor]\r\nPreferenceServer = elsewhere\r\n", std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        test::TemporaryDirectory dir;
        if (c.file != nullptr) test::WriteBytes(dir.File("zqc.prefs"), c.file);
        const test::ScopedCurrentDirectory here(dir.Path());
        CliEnvironment environment;
        ReadCliPreferences(environment);
        EXPECT_EQ(environment.preferencesServer, c.server) << c.name;
        EXPECT_EQ(environment.preferencesLanguage, c.language) << c.name;
        EXPECT_EQ(test::ReadBytes(dir.File("zqc.prefs")), c.file == nullptr ? "" : c.file)
            << c.name << ": reading leaves the file as it was";
    }
}

}  // namespace
}  // namespace zqc::cli
