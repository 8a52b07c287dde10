/*
 * Checks the preferences texts in French and English. Fixed texts go through shared helpers that
 * take a name for each entry along with the text. The language list and the message with a file
 * path are built by functions, so those tests first put a language in force with a LanguageScope
 * and then compare the result.
 */
#include "ui/preferences/preferences_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/text_pair_checks.h"

namespace zqc {
namespace {

TEST(PreferencesTexts, LanguageItemsStandAtTheirLanguageValue) {
    // The item names are the same in both languages: each language is listed under its own name
    // whichever is in force.
    for (const std::int32_t language : {LanguageFrench, LanguageEnglish}) {
        const test::LanguageScope scope(language);
        const std::vector<std::string> items = PreferencesTexts::ComboLanguageItems();
        // Stops here on a wrong size, as the indexing below would read past the end of a shorter
        // list.
        ASSERT_EQ(items.size(), 3u);
        // Indexing with the Language constants ties position to value: reordering the items would
        // make the window store another language than the one picked.
        EXPECT_EQ(items[LanguageAutomatic], "Automatic (Window Only)");
        EXPECT_EQ(items[LanguageFrench], "Fran\xE7" "ais");
        EXPECT_EQ(items[LanguageEnglish], "English");
    }
}

TEST(PreferencesTexts, KeepCapitalsAndSpellingAsGiven) {
    // The expected words are repeated here as literals, so any change of spelling fails, even in
    // the lower-case "language" or the semicolon in "(0 ; Alls)".
    test::ExpectTexts({
        {"LabelLanguage", PreferencesTexts::LabelLanguage, "Langue", "language"},
        {"LabelPostShow", PreferencesTexts::LabelPostShow,
         "Nombre de contributions affich\xE9" "es (0 : Tous)", "Total contributions posted (0 ; Alls)"},
        {"WindowTitle", PreferencesTexts::WindowTitle, "Preference", "Preference"},
        {"ChooseTempDirTitle", PreferencesTexts::ChooseTempDirTitle, "Dossier temporaire",
         "Temp path directory"},
        {"ErrorTitle", PreferencesTexts::ErrorTitle, "Erreur", "Error"},
        {"PasswordKeptForThisRun", PreferencesTexts::PasswordKeptForThisRun,
         "Le mot de passe ne peut pas \xEAtre enregistr\xE9 : il est gard\xE9 "
         "jusqu'\xE0 la fermeture du programme",
         "The password cannot be stored: it is kept until the program is closed"},
    });
}

TEST(PreferencesTexts, NothingIsEmptyInEitherLanguage) {
    // A caption such as "..." counts as text; only an empty string is a gap.
    test::ExpectCompleteInBothLanguages({
        {"WindowTitle", PreferencesTexts::WindowTitle},
        {"LabelUser", PreferencesTexts::LabelUser},
        {"LabelPassword", PreferencesTexts::LabelPassword},
        {"LabelTempDir", PreferencesTexts::LabelTempDir},
        {"ButtonChooseTempDir", PreferencesTexts::ButtonChooseTempDir},
        {"LabelLanguage", PreferencesTexts::LabelLanguage},
        {"LabelPostShow", PreferencesTexts::LabelPostShow},
        {"ButtonPrefSave", PreferencesTexts::ButtonPrefSave},
        {"ButtonPrefCancel", PreferencesTexts::ButtonPrefCancel},
        {"ComboLanguageAutomatic", PreferencesTexts::ComboLanguageAutomatic},
        {"ComboLanguageFrench", PreferencesTexts::ComboLanguageFrench},
        {"ComboLanguageEnglish", PreferencesTexts::ComboLanguageEnglish},
        {"ChooseTempDirTitle", PreferencesTexts::ChooseTempDirTitle},
        {"PasswordKeptForThisRun", PreferencesTexts::PasswordKeptForThisRun},
    });
}

TEST(PreferencesTexts, NotWrittenNamesTheFileInTheLanguageInForce) {
    // The backslashes and the byte above 0x7F must reach the message unchanged.
    const std::string file = "C:\\Users\\Zo\xE9\\zqc.prefs";
    {
        const test::LanguageScope scope(LanguageFrench);
        EXPECT_EQ(PreferencesTexts::PreferencesNotWritten(file),
                  "Les pr\xE9" "f\xE9" "rences ne peuvent pas \xEAtre enregistr\xE9" "es dans " + file +
                      " : le fichier reste tel qu'il \xE9tait");
    }
    // The French scope has ended with its block, so the two never overlap.
    const test::LanguageScope scope(LanguageEnglish);
    EXPECT_EQ(PreferencesTexts::PreferencesNotWritten(file),
              "The preferences cannot be written to " + file + ": the file is left as it was");
}

}  // namespace
}  // namespace zqc
