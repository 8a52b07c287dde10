/*
 * Checks how the user's language is judged to be French, from one locale name or Windows language
 * identifier up to the choice made from the whole environment. The table tests pass their values
 * in as arguments, while the LocaleEnvironment tests set real process variables and then call
 * UserLanguageIsFrench. Together they fix the order: LC_ALL, then LC_MESSAGES, then LANG give the
 * locale, and LANGUAGE goes before it unless that locale is the plain C one.
 */
#include "platform/user_language.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/scoped_environment.h"

namespace zqc::platform {
namespace {

struct LocaleCase {
    const char* locale;
    bool french;
};

// The language part ends at the first '_', '.' or '@' or at the end of the name, and has to be
// exactly "fr" in lower case: "fr@euro" counts, "french" and "FR_fr" do not.
TEST(LocaleNameIsFrench, TakesOnlyTheLanguagePartOfTheName) {
    const LocaleCase cases[] = {
        {"fr", true},           {"fr_FR", true},         {"fr_CA", true},    {"fr_CH.UTF-8", true},
        {"fr@euro", true},      {"fr_BE.ISO-8859-1", true}, {"fr.UTF-8", true},
        {"french", false},      {"frx", false},          {"de_DE", false},   {"C", false},
        {"POSIX", false},       {"", false},             {"en_US.UTF-8", false}, {"f", false},
        {"FR_fr", false},       {"_fr", false},          {"en_FR", false},   {"de_DE@fr", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleNameIsFrench(c.locale), c.french) << '"' << c.locale << '"';
    }
}

// Only the low 10 bits decide: 0x100C & 0x3FF is 0x00C and counts, 0x020C & 0x3FF stays 0x20C and
// does not.
TEST(WindowsLanguageIdIsFrench, LooksAtThePrimaryLanguageOnly) {
    const struct {
        unsigned id;
        bool french;
    } cases[] = {
        {0x040C, true},  {0x0C0C, true},  {0x100C, true},  {0x080C, true},  {0x000C, true},
        {0x0407, false}, {0x0409, false}, {0x000D, false}, {0x040D, false}, {0x0000, false},
        // The primary language is 10 bits wide: 0x020C is language 0x20C, not French.
        {0x020C, false}, {0x030C, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsLanguageIdIsFrench(c.id), c.french) << std::hex << "0x" << c.id;
    }
}

// Sets the locale variables for one test and puts the process's own values back.
class LocaleEnvironment : public ::testing::Test {
protected:
    // The 1 lets a later Set in the same test overwrite an earlier one.
    static void Set(const char* name, const char* value) { setenv(name, value, 1); }

private:
    // Works through its lifetime alone. The "nothing set" check relies on it leaving the variables
    // unset when a test begins.
    test::ScopedLocaleEnvironment locale_;
};

TEST_F(LocaleEnvironment, FrenchLocalesGiveFrench) {
    for (const char* locale : {"fr_FR.UTF-8", "fr_CA", "fr_CH.UTF-8", "fr"}) {
        Set("LANG", locale);
        EXPECT_TRUE(UserLanguageIsFrench()) << locale;
    }
}

TEST_F(LocaleEnvironment, GermanAndUnsetLocalesGiveEnglish) {
    EXPECT_FALSE(UserLanguageIsFrench()) << "nothing set";
    Set("LANG", "de_DE.UTF-8");
    EXPECT_FALSE(UserLanguageIsFrench());
}

TEST_F(LocaleEnvironment, EarlierVariablesWin) {
    Set("LANG", "fr_FR.UTF-8");
    Set("LC_ALL", "de_DE.UTF-8");
    EXPECT_FALSE(UserLanguageIsFrench()) << "LC_ALL over LANG";

    Set("LC_ALL", "fr_FR.UTF-8");
    Set("LANG", "de_DE.UTF-8");
    EXPECT_TRUE(UserLanguageIsFrench()) << "LC_ALL over LANG";

    // LANG is still German from the step above, so a French answer can only come from LC_MESSAGES.
    unsetenv("LC_ALL");
    Set("LC_MESSAGES", "fr_CA.UTF-8");
    EXPECT_TRUE(UserLanguageIsFrench()) << "LC_MESSAGES over LANG";

    // "C" is a value like any other and ends the search; only an empty variable is passed over.
    Set("LC_MESSAGES", "C");
    Set("LANG", "fr_FR.UTF-8");
    EXPECT_FALSE(UserLanguageIsFrench()) << "LC_MESSAGES=C over LANG";
}

TEST_F(LocaleEnvironment, AnEmptyVariableCountsAsUnset) {
    Set("LC_ALL", "");
    Set("LC_MESSAGES", "");
    Set("LANG", "fr_FR.UTF-8");
    EXPECT_TRUE(UserLanguageIsFrench());
}

// The list is walked from the left and the first French or English entry decides. In "de:fr:en"
// German is skipped and "fr" wins; empty entries, as in "::fr_CH", are skipped too.
TEST(LanguageIsFrench, LanguageListComesFirstUnlessTheLocaleIsPlain) {
    struct Case {
        const char* locale;
        const char* languages;
        bool french;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR:en_US", true},
        {"fr_FR.UTF-8", "en_US:fr_FR", false},
        {"fr_FR.UTF-8", "en", false},
        {"en_US.UTF-8", "fr", true},
        {"en_US.UTF-8", "de:fr:en", true},  // no German texts: the next entry
        {"fr_FR.UTF-8", "de:it", true},     // none of ours: the locale
        {"de_DE.UTF-8", "", false},
        {"fr_CA", "", true},
        {"en_GB", "::fr_CH", true},
        // The C locale keeps the list out, as gettext does.
        {"C", "fr", false},
        {"C.UTF-8", "fr", false},
        {"POSIX", "fr", false},
        {"", "fr", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageIsFrench(c.locale, c.languages), c.french)
            << "locale \"" << c.locale << "\" LANGUAGE \"" << c.languages << '"';
    }
}

TEST_F(LocaleEnvironment, LanguageListIsReadFirst) {
    Set("LANGUAGE", "fr_FR:en_US");
    Set("LANG", "de_DE.UTF-8");
    EXPECT_TRUE(UserLanguageIsFrench()) << "LANGUAGE over LANG";

    Set("LC_ALL", "C");
    EXPECT_FALSE(UserLanguageIsFrench()) << "LC_ALL=C switches the list off";

    // LC_ALL has to go, or its C would go on keeping the list out.
    unsetenv("LC_ALL");
    Set("LC_MESSAGES", "en_US.UTF-8");
    Set("LANGUAGE", "en:fr");
    Set("LANG", "fr_FR.UTF-8");
    EXPECT_FALSE(UserLanguageIsFrench()) << "LANGUAGE over LC_MESSAGES and LANG";
}

}  // namespace
}  // namespace zqc::platform
