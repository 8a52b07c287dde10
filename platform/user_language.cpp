// Reading a language out of the names and numbers that systems use for it.

#include "platform/user_language.h"

namespace zqc::platform {

bool LocaleNameIsFrench(std::string_view locale) {
    // language[_territory][.codeset][@modifier]: only the language part counts.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    return language == "fr";
}

bool WindowsLanguageIdIsFrench(unsigned languageId) {
    constexpr unsigned kPrimaryLanguageMask = 0x3FF;
    constexpr unsigned kLangFrench = 0x0C;
    return (languageId & kPrimaryLanguageMask) == kLangFrench;
}

}  // namespace zqc::platform
