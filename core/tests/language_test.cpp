/*
 * Checks how a text is chosen from its French and English forms by the process-wide language, and
 * how a stored setting is turned into one of those two languages. The LanguageTest fixture guards
 * the global value, and ResolveCurrentLanguage adds a guard for the locale environment. Tests on
 * the latter set LANG and the language first, then call ResolveLanguage() and read the result back
 * from the global. The two-argument ResolveLanguage takes both inputs as arguments, so its test
 * needs no fixture.
 */
#include "core/language.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/tests/text_pair_checks.h"
#include "tests/support/scoped_environment.h"

namespace zqc {
namespace {

// Each test sets the process-wide language; the value found is put back after.
class LanguageTest : public ::testing::Test {
private:
    // Setting the language to the value it already has changes nothing; the member is here for its
    // destructor, which restores that value even when an assertion ends the test early.
    test::LanguageScope language_{CurrentLanguage()};
};

TEST_F(LanguageTest, LangPicksByTheCurrentLanguage) {
    const struct {
        std::int32_t language;
        const char* expected;
    } cases[] = {
        {LanguageFrench, "Tous"}, {LanguageEnglish, "Alls"}, {7, ""},
        {LanguageAutomatic, ""},  {-1, ""},                  {3, ""},
    };
    for (const auto& c : cases) {
        SetCurrentLanguage(c.language);
        EXPECT_EQ(Lang("Tous", "Alls"), c.expected) << "Language " << c.language;
        // The overload that takes a language must agree with the one that reads the global.
        EXPECT_EQ(Lang(c.language, "Tous", "Alls"), c.expected) << "Language " << c.language;
    }
}

TEST_F(LanguageTest, LangIsReadWhenCalledNotWhenFirstUsed) {
    SetCurrentLanguage(LanguageFrench);
    EXPECT_EQ(Lang("Toujours visible", "Stay on top"), "Toujours visible");
    SetCurrentLanguage(LanguageEnglish);
    EXPECT_EQ(Lang("Toujours visible", "Stay on top"), "Stay on top");
}

TEST_F(LanguageTest, LangKeepsTheBytesOfEitherText) {
    SetCurrentLanguage(LanguageFrench);
    EXPECT_EQ(Lang("Cat\xE9gorie", "Category"), "Cat\xE9gorie");
    EXPECT_EQ(Lang("Code seul", "Code Only "), "Code seul");
    SetCurrentLanguage(LanguageEnglish);
    EXPECT_EQ(Lang("Code seul", "Code Only "), "Code Only ") << "the trailing blank stays";
    // The length 3 is given because a plain literal would end at its zero byte, and the "b" after
    // it would go unchecked.
    EXPECT_EQ(Lang(LanguageEnglish, "x", std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(ResolveLanguageValue, DefiniteValuesStayAndOthersFollowTheUser) {
    const struct {
        std::int32_t stored;
        bool userIsFrench;
        std::int32_t expected;
    } cases[] = {
        {0, true, LanguageFrench},  {0, false, LanguageEnglish},
        {1, true, LanguageFrench},  {1, false, LanguageFrench},
        {2, true, LanguageEnglish}, {2, false, LanguageEnglish},
        // Outside 0 to 2 every text would be empty; such a value counts as automatic.
        {-1, true, LanguageFrench}, {-1, false, LanguageEnglish},
        {3, true, LanguageFrench},  {3, false, LanguageEnglish},
        {7, true, LanguageFrench},  {7, false, LanguageEnglish},
        {INT32_MIN, false, LanguageEnglish}, {INT32_MAX, true, LanguageFrench},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveLanguage(c.stored, c.userIsFrench), c.expected)
            << "stored " << c.stored << ", user French " << c.userIsFrench;
    }
}

// The locale environment picks the user's language on POSIX systems.
class ResolveCurrentLanguage : public LanguageTest {
private:
    test::ScopedLocaleEnvironment locale_;
};

TEST_F(ResolveCurrentLanguage, AutomaticFollowsTheSystem) {
    for (const char* locale : {"fr_FR.UTF-8", "fr_CA.UTF-8", "fr_CH.UTF-8"}) {
        test::SetEnvironment("LANG", locale);
        // Needed in each round: ResolveLanguage() leaves French in the global, which the next call
        // would keep as a chosen language without looking at LANG.
        SetCurrentLanguage(LanguageAutomatic);
        ResolveLanguage();
        EXPECT_EQ(CurrentLanguage(), LanguageFrench) << locale;
        EXPECT_EQ(Lang("Contributeur", "Contributor"), "Contributeur");
    }
    test::SetEnvironment("LANG", "de_DE.UTF-8");
    SetCurrentLanguage(LanguageAutomatic);
    ResolveLanguage();
    EXPECT_EQ(CurrentLanguage(), LanguageEnglish);
}

// Each half pairs a choice with a LANG that would resolve to the other language, so the result can
// only come from the choice.
TEST_F(ResolveCurrentLanguage, ChosenLanguageOverridesTheSystem) {
    test::SetEnvironment("LANG", "de_DE.UTF-8");
    SetCurrentLanguage(LanguageFrench);
    ResolveLanguage();
    EXPECT_EQ(CurrentLanguage(), LanguageFrench);

    test::SetEnvironment("LANG", "fr_FR.UTF-8");
    SetCurrentLanguage(LanguageEnglish);
    ResolveLanguage();
    EXPECT_EQ(CurrentLanguage(), LanguageEnglish);
}

TEST_F(ResolveCurrentLanguage, OutOfRangeValueResolvesSoTextsAreNotEmpty) {
    test::SetEnvironment("LANG", "fr_FR.UTF-8");
    SetCurrentLanguage(7);
    ResolveLanguage();
    EXPECT_EQ(CurrentLanguage(), LanguageFrench);
    EXPECT_EQ(Lang("Tous", "Alls"), "Tous");
}

}  // namespace
}  // namespace zqc
