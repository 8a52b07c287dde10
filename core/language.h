#pragma once
// The interface language and the choice between a French and an English text.

#include <cstdint>
#include <string>
#include <string_view>

namespace zqc {

/// 0 automatic, 1 French, 2 English; other values are kept as read.
enum : std::int32_t { LanguageAutomatic = 0, LanguageFrench = 1, LanguageEnglish = 2 };

/// The language in force for the whole process (read from any thread).
std::int32_t CurrentLanguage();
void SetCurrentLanguage(std::int32_t language);

/// french when the current language is 1, english when it is 2, else empty.
std::string Lang(std::string_view french, std::string_view english);

/// The same choice for a given language value.
std::string Lang(std::int32_t language, std::string_view french, std::string_view english);

/// The definite language for a stored value: 1 and 2 stay; 0 and any value
/// outside 0 to 2 follow the user's system language (French when it is
/// French, else English).
std::int32_t ResolveLanguage(std::int32_t language, bool userLanguageIsFrench);

/// Resolves the current language against the system's user language.
void ResolveLanguage();

}  // namespace zqc
