#include "core/preferences.h"

#include <stdexcept>

#include "core/ini_file.h"
#include "core/password_store.h"
#include "core/preferences_folder.h"
#include "core/text.h"
#include "platform/paths.h"
#include "platform/settings_folder.h"

namespace zqc {

namespace {

// Returns a reference into the table. Evaluated while compiling, a failed search reaches the
// throw, which is not allowed in a constant expression and stops the build.
constexpr const PreferenceKey& KeyOf(std::string Preferences::*field) {
    for (const PreferenceKey& key : PreferenceKeys) {
        if (key.textField == field) return key;
    }
    throw std::logic_error("field without a key");
}

constexpr const PreferenceKey& KeyOf(std::int32_t Preferences::*field) {
    for (const PreferenceKey& key : PreferenceKeys) {
        if (key.integerField == field) return key;
    }
    throw std::logic_error("field without a key");
}

// Resolved while compiling, so a field missing from the table cannot build.
constexpr const PreferenceKey& TempDirKey = KeyOf(&Preferences::TempDir);
constexpr const PreferenceKey& LanguageKey = KeyOf(&Preferences::Language);
constexpr const PreferenceKey& PostShowKey = KeyOf(&Preferences::PostShow);
constexpr const PreferenceKey& UserKey = KeyOf(&Preferences::User);
constexpr const PreferenceKey& PasswordKey = KeyOf(&Preferences::Password);

// The group is selected before each write because the selection lasts from one call to the next
// and the previous key may belong to another group.
void WriteText(IniFile& ini, const PreferenceKey& key, std::string_view value) {
    ini.SelectGroup(key.group);
    ini.WriteText(key.key, value);
}

void WriteInteger(IniFile& ini, const PreferenceKey& key, std::int32_t value) {
    ini.SelectGroup(key.group);
    ini.WriteInteger(key.key, value);
}

void OpenOrCreate(IniFile& ini, const std::string& path) {
    if (!ini.Open(path)) ini.Create(path);
}

}  // namespace

// An empty file holds no keys, so every read yields its default and the table stays the one source
// of default values.
Preferences::Preferences() {
    IniFile empty;
    for (const PreferenceKey& key : PreferenceKeys) ReadPreferenceKey(empty, key, *this);
}

std::string PreferencesFilePath() {
    const std::string current = platform::CurrentDirectoryWithSeparator();
    return PreferencesDirectory(current, platform::CanKeepFileIn(current, PreferencesFileName),
                                [] { return platform::UserSettingsFolder(UserSettingsFolderName); }) +
           PreferencesFileName;
}

// An absolute path gives a relative and a full spelling of the same file one entry name.
std::string PasswordEntryName(const std::string& filePath) { return platform::AbsolutePath(filePath); }

void ReadPreferenceKey(IniFile& ini, const PreferenceKey& key, Preferences& preferences) {
    ini.SelectGroup(key.group);
    if (key.type == PreferenceType::Integer) {
        preferences.*key.integerField = ini.ReadInteger(key.key, key.integerDefault);
    } else if (key.defaultIsHomeDirectory && !ini.HasKey(key.key)) {
        // Only a missing key gets the home directory; a key that is present with an empty value
        // takes the branch below and stays empty.
        preferences.*key.textField = platform::HomeDirectoryWithSeparator();
    } else {
        preferences.*key.textField = ini.ReadText(key.key, key.textDefault);
    }
}

void WritePreferenceKey(IniFile& ini, const PreferenceKey& key, const Preferences& preferences) {
    if (key.type == PreferenceType::Integer) {
        WriteInteger(ini, key, preferences.*key.integerField);
    } else {
        WriteText(ini, key, preferences.*key.textField);
    }
}

void ReadPreferences(Preferences& preferences, PasswordStore& store) {
    IniFile ini;
    const bool opened = ini.Open(preferences.FilePath);
    for (const PreferenceKey& key : PreferenceKeys) ReadPreferenceKey(ini, key, preferences);
    // Nothing was written, so this touches no file.
    ini.Close();
    // A readable password (an older file, or one edited by hand) wins; the next
    // Save moves it to the store. Without a file every value is its default.
    if (opened && preferences.Password.empty()) {
        preferences.Password = store.Load(PasswordEntryName(preferences.FilePath)).value_or("");
    }
}

void ReadPreferences(Preferences& preferences) { ReadPreferences(preferences, DefaultPasswordStore()); }

// The new values go to the file and the store only; the preferences object passed in keeps its old
// ones.
PreferencesWriteResult WritePreferences(const Preferences& preferences, std::string_view tempDir,
                                        std::int32_t language, std::string_view postShowText,
                                        std::string_view user, std::string_view password,
                                        PasswordStore& store) {
    IniFile ini;
    OpenOrCreate(ini, preferences.FilePath);
    WriteText(ini, TempDirKey, tempDir);
    WriteInteger(ini, LanguageKey, language);
    // The text is read up to the end of its leading number, so "20 lines" is stored as 20.
    WriteInteger(ini, PostShowKey, ParseLeadingInt32(postShowText));
    WriteText(ini, UserKey, user);
    // Overwrites a readable password left in the file by an earlier version or by hand.
    WriteText(ini, PasswordKey, "");

    PreferencesWriteResult result;
    result.fileWritten = ini.Close();
    // The store follows the file: when the file keeps its old values, the old
    // password stays with them.
    if (result.fileWritten) {
        const PasswordKept kept = store.Save(PasswordEntryName(preferences.FilePath), std::string(password));
        // An empty password has nothing to lose at the end of the run, so it is not reported as
        // held in memory only.
        result.passwordInMemoryOnly = kept == PasswordKept::InMemoryOnly && !password.empty();
    }
    return result;
}

PreferencesWriteResult WritePreferences(const Preferences& preferences, std::string_view tempDir,
                                        std::int32_t language, std::string_view postShowText,
                                        std::string_view user, std::string_view password) {
    return WritePreferences(preferences, tempDir, language, postShowText, user, password,
                            DefaultPasswordStore());
}

bool WriteWindowGeometry(const Preferences& preferences, std::int32_t mainX, std::int32_t mainY,
                         std::int32_t mainWidth, std::int32_t mainHeight) {
    IniFile ini;
    OpenOrCreate(ini, preferences.FilePath);
    WriteInteger(ini, KeyOf(&Preferences::MainX), mainX);
    WriteInteger(ini, KeyOf(&Preferences::MainY), mainY);
    WriteInteger(ini, KeyOf(&Preferences::MainWidth), mainWidth);
    WriteInteger(ini, KeyOf(&Preferences::MainHeight), mainHeight);
    // The main window's geometry comes from the arguments, the code view's from the preferences
    // object. Here field is a loop variable, so the table is searched at run time and a field
    // without a key would throw instead of stopping the build.
    for (const auto field : {&Preferences::ViewCodeX, &Preferences::ViewCodeY, &Preferences::ViewCodeWidth,
                             &Preferences::ViewCodeHeight}) {
        WriteInteger(ini, KeyOf(field), preferences.*field);
    }
    return ini.Close();
}

}  // namespace zqc
