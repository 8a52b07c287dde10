#pragma once
// The language the user set for the system.

#include <string_view>

namespace zqc::platform {

/// True when the user's system language is French (any French variant).
/// POSIX: LanguageIsFrench of the messages' locale (LC_ALL, else LC_MESSAGES,
/// else LANG) and LANGUAGE. Windows: GetUserDefaultLangID.
bool UserLanguageIsFrench();

/// True when a POSIX locale name ("fr", "fr_CA", "fr_CH.UTF-8", ...) has French
/// as its primary language.
bool LocaleNameIsFrench(std::string_view locale);

/// The choice gettext makes between French and English: the first French or
/// English entry of the colon-separated list languages (LANGUAGE) decides,
/// unless locale is empty, "C", "C.<codeset>" or "POSIX", where the list is
/// ignored; without such an entry, the locale name decides.
bool LanguageIsFrench(std::string_view locale, std::string_view languages);

/// True when a Windows language identifier has French (0x0C) as its primary
/// language (the low 10 bits).
bool WindowsLanguageIdIsFrench(unsigned languageId);

}  // namespace zqc::platform
