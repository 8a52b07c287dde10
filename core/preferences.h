#pragma once
// The user's settings, the keys of "zqc.prefs" that hold them, and the three
// operations that move them between the file and memory.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zqc {

class IniFile;
class PasswordStore;

/// The user's settings. ReadPreferences fills every field but FilePath from the
/// file, or from the defaults of PreferenceKeys where a key is absent.
struct Preferences {
    /// Every field at the default of its key (TempDir the home directory); FilePath empty.
    Preferences();

    std::string FilePath;       ///< the file, set once at start-up (PreferencesFilePath)
    std::string TempDir;        ///< download directory, a prefix for file names
    std::int32_t Language{};    ///< 0 automatic, 1 French, 2 English; kept as read
    std::int32_t PostShow{};    ///< how many contributions the list shows; 0 all
    std::int32_t MainX{};       ///< main window, outer frame
    std::int32_t MainY{};
    std::int32_t MainWidth{};   ///< main window, inner size
    std::int32_t MainHeight{};
    std::int32_t ViewCodeX{};   ///< viewer window, outer frame
    std::int32_t ViewCodeY{};
    std::int32_t ViewCodeWidth{};  ///< viewer window, inner size
    std::int32_t ViewCodeHeight{};
    std::string User;
    std::string Password;       ///< plain text in memory; never in the file
    std::string Server;         ///< host name of the contribution server; set by hand only
    std::int32_t DownloadLimit{};    ///< largest file Download and Copy take, in bytes; set by hand only
    std::int32_t DownloadSeconds{};  ///< how long one download may take; set by hand only
};

enum class PreferenceType { Text, Integer };

/// Marks the default of the download directory: the user's home directory.
struct HomeDirectoryDefault {};
inline constexpr HomeDirectoryDefault HomeDirectory{};

/// One key of the file: where it lives, its type, its default and its field.
struct PreferenceKey {
    std::string_view group;
    std::string_view key;
    PreferenceType type = PreferenceType::Text;
    std::string_view textDefault;
    bool defaultIsHomeDirectory = false;
    std::int32_t integerDefault = 0;
    std::string Preferences::*textField = nullptr;
    std::int32_t Preferences::*integerField = nullptr;
};

/// A text key.
constexpr PreferenceKey TextKey(std::string_view group, std::string_view key, std::string_view defaultValue,
                                std::string Preferences::*field) {
    return {group, key, PreferenceType::Text, defaultValue, false, 0, field, nullptr};
}

/// A text key whose default is the home directory.
constexpr PreferenceKey TextKey(std::string_view group, std::string_view key, HomeDirectoryDefault,
                                std::string Preferences::*field) {
    return {group, key, PreferenceType::Text, {}, true, 0, field, nullptr};
}

/// An integer key.
constexpr PreferenceKey IntegerKey(std::string_view group, std::string_view key, std::int32_t defaultValue,
                                   std::int32_t Preferences::*field) {
    return {group, key, PreferenceType::Integer, {}, false, defaultValue, nullptr, field};
}

/// Every key, in the order ReadPreferences reads them.
inline constexpr auto PreferenceKeys = std::to_array<PreferenceKey>({
    TextKey("General", "PreferenceTempDir", HomeDirectory, &Preferences::TempDir),
    IntegerKey("General", "PreferenceLanguage", 0, &Preferences::Language),
    IntegerKey("General", "PreferencePostShow", 50, &Preferences::PostShow),
    IntegerKey("General", "PreferenceMainX", 0, &Preferences::MainX),
    IntegerKey("General", "PreferenceMainY", 0, &Preferences::MainY),
    IntegerKey("General", "PreferenceMainWidth", 800, &Preferences::MainWidth),
    IntegerKey("General", "PreferenceMainHeight", 600, &Preferences::MainHeight),
    IntegerKey("General", "PreferenceViewCodeX", 0, &Preferences::ViewCodeX),
    IntegerKey("General", "PreferenceViewCodeY", 0, &Preferences::ViewCodeY),
    IntegerKey("General", "PreferenceViewCodeWidth", 500, &Preferences::ViewCodeWidth),
    IntegerKey("General", "PreferenceViewCodeHeight", 500, &Preferences::ViewCodeHeight),
    // Read only: the program never writes it, so a value set by hand survives.
    TextKey("General", "PreferenceServer", "localhost", &Preferences::Server),
    // Read only too: the bounds of a download (16 MiB, 150 s; 0 or less for the default).
    IntegerKey("General", "PreferenceDownloadLimit", 16 << 20, &Preferences::DownloadLimit),
    IntegerKey("General", "PreferenceDownloadSeconds", 150, &Preferences::DownloadSeconds),
    TextKey("Contributor", "PreferenceUser", "", &Preferences::User),
    // Only a password from an older or hand-edited file; see ReadPreferences.
    TextKey("Contributor", "PreferencePassword", "", &Preferences::Password),
});

/// "zqc.prefs" in the current directory (a bare name when that is unknown);
/// in the user's settings folder instead when the file cannot be written in
/// the current directory and the system has such a folder (PreferencesDirectory).
std::string PreferencesFilePath();

/// The secret store's entry for the preferences file at filePath: its absolute path.
std::string PasswordEntryName(const std::string& filePath);

/// Sets key's field of preferences from ini (its group selected), or to its
/// default when ini lacks the key.
void ReadPreferenceKey(IniFile& ini, const PreferenceKey& key, Preferences& preferences);

/// Writes key's field of preferences into ini, in its group.
void WritePreferenceKey(IniFile& ini, const PreferenceKey& key, const Preferences& preferences);

/// Replaces every field but FilePath with the value of the file at FilePath or
/// the default; a missing or unreadable file gives all defaults. The password is
/// the file's PreferencePassword when not empty, else the one in store (looked
/// for only when the file exists). Writes nothing.
void ReadPreferences(Preferences& preferences, PasswordStore& store);

/// ReadPreferences with the default password store.
void ReadPreferences(Preferences& preferences);

/// What WritePreferences achieved; callers may ignore it.
struct PreferencesWriteResult {
    bool fileWritten = false;           ///< the file holds the new values
    bool passwordInMemoryOnly = false;  ///< a password that lasts only until the program ends
};

/// Writes the download directory (unchanged), the language index, the number at
/// the start of postShowText (0 without one) and the user to the file at
/// preferences.FilePath, creating it when missing, with an empty
/// PreferencePassword; then hands password to store. When the file cannot be
/// written, nothing changes, the store included.
PreferencesWriteResult WritePreferences(const Preferences& preferences, std::string_view tempDir,
                                        std::int32_t language, std::string_view postShowText,
                                        std::string_view user, std::string_view password,
                                        PasswordStore& store);

/// WritePreferences with the default password store.
PreferencesWriteResult WritePreferences(const Preferences& preferences, std::string_view tempDir,
                                        std::int32_t language, std::string_view postShowText,
                                        std::string_view user, std::string_view password);

/// Writes the main window's outer left and top, its inner width and height, and
/// the viewer geometry held in preferences to the file at preferences.FilePath,
/// creating it when missing. False when the file could not be written (it then
/// keeps its old content).
bool WriteWindowGeometry(const Preferences& preferences, std::int32_t mainX, std::int32_t mainY,
                         std::int32_t mainWidth, std::int32_t mainHeight);

}  // namespace zqc
