#pragma once
// Message texts that several windows and requests share.

#include "core/text_pair.h"

namespace zqc {

struct CommonTexts {
    /// Title of the message boxes, the same in both languages.
    static constexpr TextPair MessageTitle{"Information", "Information"};
    /// Title of the message boxes that report a failure.
    static constexpr TextPair ErrorTitle{"Erreur", "Error"};
    /// An action that needs a selected row of the contribution list found none.
    static constexpr TextPair SelectAContribution{"Selectionner une contribution !",
                                                  "Select a contribution !"};
    /// Contributing needs a user name and a password (the editor and zqc-cli).
    static constexpr TextPair MissingUser{"Vous devez renseigner un nom et un mot de passe utilisateur valides",
                                          "You must enter a valid name And user password"};
};

}  // namespace zqc
