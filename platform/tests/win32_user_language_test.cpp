// The user's language as Windows gives it. Wine takes it from the POSIX
// locale it starts in: scripts/windows-check.sh runs this module under a
// French and an English locale and says which through ZQC_EXPECTED_LANGUAGE.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/user_language.h"

namespace zqc::platform {
namespace {

TEST(Win32UserLanguage, FollowsTheUsersLanguageSetting) {
    const char* expected = std::getenv("ZQC_EXPECTED_LANGUAGE");
    if (expected == nullptr) GTEST_SKIP() << "ZQC_EXPECTED_LANGUAGE (fr or en) not set";
    const bool french = std::string(expected) == "fr";
    EXPECT_EQ(UserLanguageIsFrench(), french) << std::hex << "GetUserDefaultLangID 0x" << ::GetUserDefaultLangID();
}

}  // namespace
}  // namespace zqc::platform
