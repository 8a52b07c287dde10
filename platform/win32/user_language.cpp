// The user's language on Windows: the language of the user's settings.

#include "platform/user_language.h"

#include <windows.h>

namespace zqc::platform {

bool UserLanguageIsFrench() { return WindowsLanguageIdIsFrench(::GetUserDefaultLangID()); }

}  // namespace zqc::platform
