// The user's language on POSIX systems, from the locale environment.

#include "platform/user_language.h"

#include <cstdlib>
#include <string_view>

namespace zqc::platform {

namespace {

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

bool UserLanguageIsFrench() {
    // LC_ALL overrides LC_MESSAGES, which overrides LANG, as for setlocale().
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string_view locale = Variable(name);
        if (!locale.empty()) return LocaleNameIsFrench(locale);
    }
    // LANGUAGE is a colon-separated list of preferences; the first one rules.
    const std::string_view languages = Variable("LANGUAGE");
    return LocaleNameIsFrench(languages.substr(0, languages.find(':')));
}

}  // namespace zqc::platform
