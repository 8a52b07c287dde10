/*
 * Keeps one process-wide language value and picks the French or English text by it. Until
 * ResolveLanguage has replaced the automatic value with a definite one, Lang returns empty text,
 * so it has to run before texts are fetched.
 */
#include "core/language.h"

#include <atomic>

#include "platform/user_language.h"

namespace zqc {

namespace {
// Relaxed access is enough because the number stands alone: no other data is published through it.
std::atomic<std::int32_t> currentLanguage{LanguageAutomatic};
}  // namespace

std::int32_t CurrentLanguage() { return currentLanguage.load(std::memory_order_relaxed); }

void SetCurrentLanguage(std::int32_t language) { currentLanguage.store(language, std::memory_order_relaxed); }

std::string Lang(std::int32_t language, std::string_view french, std::string_view english) {
    if (language == LanguageFrench) return std::string(french);
    if (language == LanguageEnglish) return std::string(english);
    return {};
}

std::string Lang(std::string_view french, std::string_view english) {
    return Lang(CurrentLanguage(), french, english);
}

std::int32_t ResolveLanguage(std::int32_t language, bool userLanguageIsFrench) {
    if (language == LanguageFrench || language == LanguageEnglish) return language;
    // A value outside 0 to 2 would blank every text; it is taken as automatic.
    return userLanguageIsFrench ? LanguageFrench : LanguageEnglish;
}

void ResolveLanguage() {
    SetCurrentLanguage(ResolveLanguage(CurrentLanguage(), platform::UserLanguageIsFrench()));
}

}  // namespace zqc
