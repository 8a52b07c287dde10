/*
 * Copies the server, language and PostShow settings from the preferences file into the
 * environment, leaving a field as it was when the file does not supply it.
 */
#include "cli/cli_preferences.h"

#include "core/ini_file.h"
#include "core/preferences.h"

namespace zqc::cli {

void ReadCliPreferences(CliEnvironment& environment) {
    // Only these keys: a full ReadPreferences would also ask the secret store
    // for a password this tool never sends.
    IniFile ini;
    if (!ini.Open(PreferencesFilePath())) return;
    Preferences read;
    for (const PreferenceKey& key : PreferenceKeys) {
        const bool wanted = key.textField == &Preferences::Server || key.integerField == &Preferences::Language ||
                            key.integerField == &Preferences::PostShow;
        if (!wanted) continue;
        ini.SelectGroup(key.group);
        // Skipping an absent key keeps the defaults of Preferences from passing for a choice of
        // the user.
        if (!ini.HasKey(key.key)) continue;
        ReadPreferenceKey(ini, key, read);
        // An empty server entry counts as none and leaves preferencesServer alone.
        if (key.textField == &Preferences::Server && !read.Server.empty()) {
            environment.preferencesServer = read.Server;
        } else if (key.integerField == &Preferences::Language) {
            environment.preferencesLanguage = read.Language;
        } else if (key.integerField == &Preferences::PostShow) {
            environment.preferencesPostShow = read.PostShow;
        }
    }
}

}  // namespace zqc::cli
