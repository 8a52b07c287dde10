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
    // The messages' locale: LC_ALL overrides LC_MESSAGES, which overrides LANG,
    // as for setlocale().
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Variable(name);
        if (!locale.empty()) break;
    }
    return LanguageIsFrench(locale, Variable("LANGUAGE"));
}

}  // namespace zqc::platform
