// Reading a language out of the names and numbers that systems use for it.

#include "platform/user_language.h"

namespace zqc::platform {

bool LocaleNameIsFrench(std::string_view locale) {
    // language[_territory][.codeset][@modifier]: only the language part counts.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    return language == "fr";
}

bool LanguageIsFrench(std::string_view locale, std::string_view languages) {
    // gettext ignores LANGUAGE under the C locale (also when nothing is set):
    // a program run so is meant to speak its untranslated tongue.
    const std::string_view codesetless = locale.substr(0, locale.find('.'));
    const bool plain = locale.empty() || codesetless == "C" || locale == "POSIX";
    if (!plain) {
        // Like gettext, the first entry of the list that the program has texts
        // for wins; the others are passed over.
        while (!languages.empty()) {
            const std::size_t colon = languages.find(':');
            const std::string_view entry = languages.substr(0, colon);
            const std::string_view language = entry.substr(0, entry.find_first_of("_.@"));
            if (language == "fr" || language == "en") return language == "fr";
            languages = colon == std::string_view::npos ? std::string_view() : languages.substr(colon + 1);
        }
    }
    return LocaleNameIsFrench(locale);
}

bool WindowsLanguageIdIsFrench(unsigned languageId) {
    constexpr unsigned kPrimaryLanguageMask = 0x3FF;
    constexpr unsigned kLangFrench = 0x0C;
    return (languageId & kPrimaryLanguageMask) == kLangFrench;
}

}  // namespace zqc::platform
