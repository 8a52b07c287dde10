#pragma once
// Every text of the preferences window.

#include <string>
#include <vector>

#include "core/common_texts.h"
#include "core/text_pair.h"

namespace zqc {

struct PreferencesTexts {
    static constexpr TextPair WindowTitle{"Preference", "Preference"};

    // Labels and captions, in the order of the form.
    static constexpr TextPair LabelUser{"Utilisateur", "User"};
    static constexpr TextPair LabelPassword{"Mot de passe", "Password"};
    static constexpr TextPair LabelTempDir{"Enregistrer sous", "Save as"};
    static constexpr TextPair ButtonChooseTempDir{"...", "..."};
    static constexpr TextPair LabelLanguage{"Langue", "language"};
    static constexpr TextPair LabelPostShow{"Nombre de contributions affich\xE9" "es (0 : Tous)",
                                            "Total contributions posted (0 ; Alls)"};
    static constexpr TextPair ButtonPrefSave{"Enregistrer", "Save"};
    static constexpr TextPair ButtonPrefCancel{"Abandonner", "Cancel"};

    // Items of ComboLanguage; an item's position is the Language value it sets.
    static constexpr TextPair ComboLanguageAutomatic{"Automatic (Window Only)", "Automatic (Window Only)"};
    static constexpr TextPair ComboLanguageFrench{"Fran\xE7" "ais", "Fran\xE7" "ais"};
    static constexpr TextPair ComboLanguageEnglish{"English", "English"};

    /// The three items of ComboLanguage: automatic (0), French (1), English (2).
    static std::vector<std::string> ComboLanguageItems();

    /// What a screen reader calls ButtonChooseTempDir, whose caption says nothing.
    static constexpr TextPair ButtonChooseTempDirName{"Choisir le dossier", "Choose the folder"};

    /// Title of the directory requester of ButtonChooseTempDir.
    static constexpr TextPair ChooseTempDirTitle{"Dossier temporaire", "Temp path directory"};

    /// After a Save whose password could not reach the secret store: it lasts
    /// only until the program ends.
    static constexpr TextPair PasswordKeptForThisRun{
        "Le mot de passe ne peut pas \xEAtre enregistr\xE9 : il est gard\xE9 "
         "jusqu'\xE0 la fermeture du programme",
        "The password cannot be stored: it is kept until the program is closed"};

    /// Title of the box that tells of a preferences file that cannot be written.
    static constexpr TextPair ErrorTitle = CommonTexts::ErrorTitle;
    /// The preferences file at filePath could not be written; the window stays
    /// open with what was typed.
    static std::string PreferencesNotWritten(const std::string& filePath);
};

}  // namespace zqc
