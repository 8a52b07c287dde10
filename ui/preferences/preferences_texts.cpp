/*
 * Builds the preferences texts that are put together at run time.
 */
#include "ui/preferences/preferences_texts.h"

namespace zqc {

std::vector<std::string> PreferencesTexts::ComboLanguageItems() {
    return {ComboLanguageAutomatic(), ComboLanguageFrench(), ComboLanguageEnglish()};
}

std::string PreferencesTexts::PreferencesNotWritten(const std::string& filePath) {
    // Literals break after \xE9 where the next letter, f or e, would extend the hexadecimal
    // escape.
    return Lang("Les pr\xE9" "f\xE9" "rences ne peuvent pas \xEAtre enregistr\xE9" "es dans " + filePath +
                    " : le fichier reste tel qu'il \xE9tait",
                "The preferences cannot be written to " + filePath + ": the file is left as it was");
}

}  // namespace zqc
