#pragma once
// The language the user set for the system.

#include <string_view>

namespace zqc::platform {

/// True when the user's system language is French (any French variant).
/// POSIX: LC_ALL, then LC_MESSAGES, then LANG, then the first entry of LANGUAGE.
/// Windows: GetUserDefaultLangID.
bool UserLanguageIsFrench();

/// True when a POSIX locale name ("fr", "fr_CA", "fr_CH.UTF-8", ...) has French
/// as its primary language.
bool LocaleNameIsFrench(std::string_view locale);

/// True when a Windows language identifier has French (0x0C) as its primary
/// language (the low 10 bits).
bool WindowsLanguageIdIsFrench(unsigned languageId);

}  // namespace zqc::platform
