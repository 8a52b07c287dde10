/*
 * Pins the editor window's bilingual texts in two ways. One test sets chosen pairs beside their
 * French and English wording written out again as literals, the other passes pairs without wording
 * to a check of completeness in both languages. Both lists are kept by hand, so a text newly added
 * to EditorTexts is covered only once it gets a row here.
 */
#include "ui/editor/editor_texts.h"

#include <gtest/gtest.h>

#include "core/tests/text_pair_checks.h"

namespace zqc {
namespace {

// The odd spellings and lower-case starts are part of what is expected, so a correction in the
// header needs the same edit here. MissingUser is an alias of CommonTexts::MissingUser, so
// rewording the shared text also shows up in this test.
TEST(EditorTexts, KeepCapitalsAndSpellingAsGiven) {
    // Accented letters are single Windows-1252 bytes. A hex escape swallows every hex digit after
    // it: "Cat\xE9gorie" works because g is not one, while an e, as in "d\xE9taill\xE9" "e", needs
    // the literal split.
    test::ExpectTexts({
        {"LabelCompatibility", EditorTexts::LabelCompatibility, "Compatibilit\xE9 syst\xE8me d'exploitation.",
         "operating system compatibility."},
        {"SaveBeforeClosing", EditorTexts::SaveBeforeClosing,
         "Cette contribution n'est pas sauv\xE9. Voulez vous faire une sauvegarde?",
         "This contribution have not been saved yet. Do you want to save it now ?"},
        {"MissingUserTitle", EditorTexts::MissingUserTitle, "information", "information"},
        {"MissingUser", EditorTexts::MissingUser,
         "Vous devez renseigner un nom et un mot de passe utilisateur valides",
         "You must enter a valid name And user password"},
        {"LabelTagMac", EditorTexts::LabelTagMac, "Mac OS", "Mac OS"},
        {"LabelCategory", EditorTexts::LabelCategory, "Cat\xE9gorie", "Category"},
        {"Version451", EditorTexts::Version451, "4.51", "4.51"},
        {"Version460", EditorTexts::Version460, "4.60", "4.60"},
        {"LinkPrefix", EditorTexts::LinkPrefix, "http://", "http://"},
    });
}

// NewGadget passes a row's text on without looking at it, so an empty one would simply build a
// blank label or button.
TEST(EditorTexts, NothingIsEmptyInEitherLanguage) {
    // Version451, Version460 and LinkPrefix have no row because the test above already compares
    // them with non-empty literals.
    test::ExpectCompleteInBothLanguages({
        {"WindowTitle", EditorTexts::WindowTitle},
        {"LabelUser", EditorTexts::LabelUser},
        {"LabelVersion", EditorTexts::LabelVersion},
        {"LabelCategory", EditorTexts::LabelCategory},
        {"LabelDescription", EditorTexts::LabelDescription},
        {"LabelLink", EditorTexts::LabelLink},
        {"LabelFile", EditorTexts::LabelFile},
        {"ButtonChooseFile", EditorTexts::ButtonChooseFile},
        {"LabelTags", EditorTexts::LabelTags},
        {"LabelCompatibility", EditorTexts::LabelCompatibility},
        {"LabelTagWindows", EditorTexts::LabelTagWindows},
        {"LabelTagLinux", EditorTexts::LabelTagLinux},
        {"LabelTagMac", EditorTexts::LabelTagMac},
        {"ButtonSave", EditorTexts::ButtonSave},
        {"ButtonCancel", EditorTexts::ButtonCancel},
        {"NameLongDescription", EditorTexts::NameLongDescription},
        {"NameChooseFile", EditorTexts::NameChooseFile},
        {"NameFileInfo", EditorTexts::NameFileInfo},
        {"ChooseFileInitialName", EditorTexts::ChooseFileInitialName},
        {"ChooseFileFilter", EditorTexts::ChooseFileFilter},
        {"SaveBeforeClosing", EditorTexts::SaveBeforeClosing},
        {"MissingUserTitle", EditorTexts::MissingUserTitle},
        {"MissingUser", EditorTexts::MissingUser},
    });
}

}  // namespace
}  // namespace zqc
