// TextPair and the texts that the core keeps for every window.

#include <gtest/gtest.h>

#include "core/busy_texts.h"
#include "core/common_texts.h"
#include "core/tests/text_pair_checks.h"
#include "core/text_pair.h"

namespace zqc {
namespace {

using test::LanguageScope;

// French comes twice, with English between, so a pair that held on to its first choice would fail.
TEST(TextPair, PicksAtEachCallByTheLanguageThenInForce) {
    constexpr TextPair all{"Tous", "Alls"};
    const struct {
        std::int32_t language;
        const char* expected;
    } cases[] = {{LanguageFrench, "Tous"}, {LanguageEnglish, "Alls"}, {LanguageFrench, "Tous"}, {7, ""}};
    const LanguageScope scope(LanguageAutomatic);
    for (const auto& c : cases) {
        SetCurrentLanguage(c.language);
        EXPECT_EQ(all(), c.expected) << "Language " << c.language;
    }
}

// The dot counts, six for Loading and four for Uploading, and the spelling are part of what is
// expected, so a changed wording has to be changed here too.
TEST(CoreTexts, KeepDotsAndSpellingAsGiven) {
    test::ExpectTexts({
        {"Loading", BusyTexts::Loading, "Chargement en cours ......", "Loading in progress ......"},
        {"Uploading", BusyTexts::Uploading, "Envoie du fichier encours ....", "File upload in progress ...."},
        {"SelectAContribution", CommonTexts::SelectAContribution, "Selectionner une contribution !",
         "Select a contribution !"},
        {"MessageTitle", CommonTexts::MessageTitle, "Information", "Information"},
    });
}

TEST(CoreTexts, SingleByteCheckTellsCodePageLettersFromUtf8) {
    // The literal is split after \xE7 because the a of "ais" is a hexadecimal digit and would be
    // read as part of the escape.
    EXPECT_TRUE(test::IsSingleByteText("Cat\xE9gorie Fran\xE7" "ais \xC0\xFF"));
    EXPECT_FALSE(test::IsSingleByteText("Cat\xC3\xA9gorie"));
    EXPECT_FALSE(test::IsSingleByteText("\x80"));
}

}  // namespace
}  // namespace zqc
