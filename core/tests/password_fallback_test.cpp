// Runs with no reachable Secret Service (see core/CMakeLists.txt): the real
// store of the program must then keep the password for the run.
#include <gtest/gtest.h>

#include <string>

#include "core/preferences.h"
#include "core/tests/prefs_fixture.h"

namespace zqc {
namespace {

TEST(PasswordWithoutSecretService, IsKeptForTheRunAndNeverWritten) {
    test::TemporaryDirectory dir;
    Preferences preferences;
    preferences.FilePath = dir.File("zqc.prefs");

    const PreferencesWriteResult result = WritePreferences(preferences, "/d/", 2, "50", "u", "pa ss");
    EXPECT_TRUE(result.fileWritten);
    EXPECT_TRUE(result.passwordInMemoryOnly);

    const std::string bytes = test::ReadBytes(preferences.FilePath);
    EXPECT_NE(bytes.find("PreferencePassword = \r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("pa ss"), std::string::npos);

    ReadPreferences(preferences);
    EXPECT_EQ(preferences.Password, "pa ss");
    EXPECT_EQ(preferences.User, "u");
}

}  // namespace
}  // namespace zqc
