#include "ui/preferences/preferences_texts.h"

namespace zqc {

std::vector<std::string> PreferencesTexts::ComboLanguageItems() {
    return {ComboLanguageAutomatic(), ComboLanguageFrench(), ComboLanguageEnglish()};
}

}  // namespace zqc
