/*
 * Checks the wording of the main window's and the protocol's texts in French and English. Some
 * tests put a language in force with a LanguageScope and compare what the text functions return;
 * the others hand tables of a name and an uncalled text function to the shared helpers, with the
 * expected French and English wording where it matters. Accented letters are written as
 * single-byte escapes such as \xE9, so the expected strings do not depend on how this source is
 * encoded.
 */
#include "ui/main/main_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/text_pair_checks.h"
#include "protocol/protocol_texts.h"

namespace zqc {
namespace {

using test::LanguageScope;
using Headers = std::vector<std::string>;

// The scope has to stand before the first text is asked for, because the functions answer in the
// language in force at the call.
TEST(MainTexts, FrenchWindowHasFrenchHeadersAndLabels) {
    const LanguageScope scope(LanguageFrench);
    // Comparing the whole vector fixes the number and order of the columns as well as their
    // wording. The six blanks before Date are part of the header.
    EXPECT_EQ(MainTexts::ColumnHeaders(),
              (Headers{"      Date", "Z.Q. Version", "Description", "Contributeur", "Cat\xE9gorie"}));
    EXPECT_EQ(MainTexts::LabelStayOnTop(), "Toujours visible");
}

TEST(MainTexts, EnglishWindowHasEnglishHeadersAndLabels) {
    const LanguageScope scope(LanguageEnglish);
    EXPECT_EQ(MainTexts::ColumnHeaders(),
              (Headers{"      Date", "Z.Q. Version", "Description", "Contributor", "Category"}));
    EXPECT_EQ(MainTexts::LabelStayOnTop(), "Stay on top");
}

// Guards against a text being looked up once and then kept: the language changes between two calls
// in the same test, and the second call must follow it.
TEST(MainTexts, EachCallTakesTheLanguageInForce) {
    const LanguageScope scope(LanguageFrench);
    // Held by value, so the French headers are still there to compare with after the switch.
    const Headers french = MainTexts::ColumnHeaders();
    SetCurrentLanguage(LanguageEnglish);
    // This passes as soon as one header differs; the next check names the one expected at index 3,
    // where French has Contributeur.
    EXPECT_NE(MainTexts::ColumnHeaders(), french);
    EXPECT_EQ(MainTexts::ColumnHeaders()[3], "Contributor");
    EXPECT_EQ(MainTexts::ContributorAll(), "Alls");
}

TEST(MainTexts, TitleIsTheSameInBothLanguages) {
    // The version is passed in by the caller and appears in brackets after a name that is not
    // translated.
    for (const std::int32_t language : {LanguageFrench, LanguageEnglish}) {
        // Declared inside the loop, so each language gets its own scope, which ends before the
        // next one begins.
        const LanguageScope scope(language);
        EXPECT_EQ(MainTexts::WindowTitle("1.22"), "Zorqa Contribution (1.22)");
    }
}

TEST(MainTexts, KeepBlanksCapitalsAndSpellingAsGiven) {
    // Each row gives a name, the function, the French text and the English text. The match is
    // exact, down to the blank that ends "Code Only ". The literal for ButtonDownloadTip is split
    // after \xE9 because a hex escape takes in every hex digit that follows: the c of "charger"
    // would be read as part of it.
    test::ExpectTexts({
        {"CategoryCodeOnly", MainTexts::CategoryCodeOnly, "Code seul", "Code Only "},
        {"CategoryAll", MainTexts::CategoryAll, "Tous", "Alls"},
        {"ColumnDate", MainTexts::ColumnDate, "      Date", "      Date"},
        {"LabelOS", MainTexts::LabelOS, "Syst\xE9me d'exploitation", "Operating System."},
        {"LabelLast", MainTexts::LabelLast, "Derni\xE9res contributions :", "Last contributions :"},
        {"LabelCategories", MainTexts::LabelCategories, "Cat\xE9gories", "Cat\xE9gories"},
        {"ButtonPreferencesTip", MainTexts::ButtonPreferencesTip, "Preference (Ctrl+P)",
         "Preference (Ctrl+P)"},
        {"ButtonDownloadTip", MainTexts::ButtonDownloadTip, "T\xE9l\xE9" "charger", "Download"},
        {"ButtonCopyTipNotCopyable", MainTexts::ButtonCopyTipNotCopyable,
         "Fichier zip ou acrobat. Copie impossible en m\xE9moire.",
         "Zip or Acrobat File : Can not copy in memory."},
        {"LabelMac", MainTexts::LabelMac, "Mac OSX", "Mac OSX"},
        {"DetailsMac", MainTexts::DetailsMac, "Mac", "Mac"},
    });
}

TEST(MainTexts, NothingIsEmptyInEitherLanguage) {
    // The functions are passed without being called, so that their text can be asked for in either
    // language. The list is kept by hand: a new text is covered only once it has a row here.
    test::ExpectCompleteInBothLanguages({
        {"ButtonNewTip", MainTexts::ButtonNewTip},
        {"ButtonViewTip", MainTexts::ButtonViewTip},
        {"ButtonEditTip", MainTexts::ButtonEditTip},
        {"ButtonCopyTip", MainTexts::ButtonCopyTip},
        {"ButtonDeleteTip", MainTexts::ButtonDeleteTip},
        {"ButtonDownloadTip", MainTexts::ButtonDownloadTip},
        {"ButtonPreferencesTip", MainTexts::ButtonPreferencesTip},
        {"ButtonCopyTipCopyable", MainTexts::ButtonCopyTipCopyable},
        {"ButtonCopyTipNotCopyable", MainTexts::ButtonCopyTipNotCopyable},
        {"LabelOS", MainTexts::LabelOS},
        {"LabelWindows", MainTexts::LabelWindows},
        {"LabelLinux", MainTexts::LabelLinux},
        {"LabelMac", MainTexts::LabelMac},
        {"LabelContributors", MainTexts::LabelContributors},
        {"ContributorAll", MainTexts::ContributorAll},
        {"LabelCategories", MainTexts::LabelCategories},
        {"CategoryAll", MainTexts::CategoryAll},
        {"CategoryCodeOnly", MainTexts::CategoryCodeOnly},
        {"LabelLast", MainTexts::LabelLast},
        {"ColumnDate", MainTexts::ColumnDate},
        {"ColumnVersion", MainTexts::ColumnVersion},
        {"ColumnDescription", MainTexts::ColumnDescription},
        {"ColumnContributor", MainTexts::ColumnContributor},
        {"ColumnCategory", MainTexts::ColumnCategory},
        {"LabelStayOnTop", MainTexts::LabelStayOnTop},
        {"DetailsWindows", MainTexts::DetailsWindows},
        {"DetailsLinux", MainTexts::DetailsLinux},
        {"DetailsMac", MainTexts::DetailsMac},
    });
}

// The protocol's texts are header-only; they are checked here, where the
// protocol library is linked.
TEST(ProtocolTexts, KeepCapitalsAndSpellingAsGiven) {
    // Capitals inside a sentence and the blank before a question mark belong to the expected text,
    // so a change of wording in ProtocolTexts needs the same change here.
    test::ExpectTexts({
        {"NotConnected", ProtocolTexts::NotConnected, "Impossible de se connecter avec le serveur",
         "Unable To connect To the server"},
        {"CannotReadFile", ProtocolTexts::CannotReadFile, "Impossible de lire le fichier",
         "Impossible To Read file"},
        {"ThankYou", ProtocolTexts::ThankYou, "Merci pour cette contribution",
         "Thank you For this contribution"},
        {"ConfirmRemoval", ProtocolTexts::ConfirmRemoval,
         "Etes vous certain de supprimer cette contribution ?",
         "Are you sure you remove this contribution ?"},
    });
}

TEST(ProtocolTexts, NothingIsEmptyInEitherLanguage) {
    // LinkMissing, DescriptionOrFileMissing and ErrorTitle appear in this table alone, so their
    // exact wording is not compared in these tests.
    test::ExpectCompleteInBothLanguages({
        {"NotConnected", ProtocolTexts::NotConnected},
        {"LinkMissing", ProtocolTexts::LinkMissing},
        {"DescriptionOrFileMissing", ProtocolTexts::DescriptionOrFileMissing},
        {"ErrorTitle", ProtocolTexts::ErrorTitle},
        {"CannotReadFile", ProtocolTexts::CannotReadFile},
        {"ThankYou", ProtocolTexts::ThankYou},
        {"ConfirmRemoval", ProtocolTexts::ConfirmRemoval},
    });
}

}  // namespace
}  // namespace zqc
