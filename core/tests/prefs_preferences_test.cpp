/*
 * Follows the settings through the file and the password store: read into a record, save the
 * options, write the window geometry, read again. Saving and writing geometry each set their own
 * keys and leave the others in the file, so the order of the two shapes the result. The password
 * travels apart from the rest: on reading, the file's own value wins over the store's, and a save
 * empties the file's key and hands the password to the store. Most tests share a class that
 * supplies a temporary directory, a fixed HOME and a fake store.
 */
#include "core/preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/password_store.h"
#include "core/tests/prefs_fixture.h"
#include "platform/tests/posix_child_limits.h"
#include "tests/support/scoped_environment.h"

namespace zqc {
namespace {

using test::DirectoryNames;
using test::FixtureBytes;
using test::ReadBytes;
using test::TemporaryDirectory;
using test::WriteBytes;

// A password store in memory that can play an unreachable one.
class FakePasswordStore final : public PasswordStore {
public:
    std::optional<std::string> Load(const std::string& entry) override {
        const auto found = entries.find(entry);
        if (found == entries.end()) return std::nullopt;
        return found->second;
    }
    // Attempts are counted whether or not the store is reachable, so a count of 0 proves that it
    // was not called. An unreachable save keeps nothing here, so unlike with the real fallback a
    // later Load does not find the password.
    PasswordKept Save(const std::string& entry, const std::string& password) override {
        ++saves;
        if (!reachable) return PasswordKept::InMemoryOnly;
        entries[entry] = password;
        return PasswordKept::InStore;
    }

    std::map<std::string, std::string> entries;
    bool reachable = true;
    int saves = 0;
};

class PreferencesFile : public testing::Test {
protected:
    // Reads the preferences as the program does, from the test's file.
    Preferences Read() {
        // A new record each time, so what a test sees afterwards came from the file, the defaults
        // or the store and not from an earlier read.
        Preferences preferences;
        preferences.FilePath = path_;
        ReadPreferences(preferences, store_);
        return preferences;
    }

    PreferencesWriteResult Save(const Preferences& preferences, std::string_view tempDir,
                                std::int32_t language, std::string_view postShow, std::string_view user,
                                std::string_view password) {
        return WritePreferences(preferences, tempDir, language, postShow, user, password, store_);
    }

    void CopyFixture(std::string_view name) { WriteBytes(path_, FixtureBytes(name)); }

    // This works because the entry name of the test's file is path_ itself. The text "(none)"
    // keeps a missing entry apart from a stored empty password.
    std::string StoredPassword() const {
        const auto found = store_.entries.find(path_);
        return found == store_.entries.end() ? "(none)" : found->second;
    }

    // Members are built in this order: HOME is fixed before a default download directory is worked
    // out, and dir_ must come before path_, which asks it for a name.
    const test::ScopedEnvironmentVariable home_{"HOME", "/home/tester"};
    TemporaryDirectory dir_;
    const std::string path_ = dir_.File("zqc.prefs");
    FakePasswordStore store_;
};

TEST_F(PreferencesFile, NoFileGivesEveryDefaultAndMakesNoFile) {
    // The store has an entry for this very path, yet Password stays empty below, since the store
    // is asked only when the file exists.
    store_.entries[path_] = "not looked for without a file";
    const Preferences preferences = Read();
    EXPECT_EQ(preferences.FilePath, path_);
    EXPECT_EQ(preferences.TempDir, "/home/tester/");
    EXPECT_EQ(preferences.Language, 0);
    EXPECT_EQ(preferences.PostShow, 50);
    EXPECT_EQ(preferences.MainX, 0);
    EXPECT_EQ(preferences.MainY, 0);
    EXPECT_EQ(preferences.MainWidth, 800);
    EXPECT_EQ(preferences.MainHeight, 600);
    EXPECT_EQ(preferences.ViewCodeX, 0);
    EXPECT_EQ(preferences.ViewCodeY, 0);
    EXPECT_EQ(preferences.ViewCodeWidth, 500);
    EXPECT_EQ(preferences.ViewCodeHeight, 500);
    EXPECT_EQ(preferences.User, "");
    EXPECT_EQ(preferences.Password, "");
    EXPECT_EQ(preferences.Server, "localhost");
    EXPECT_TRUE(DirectoryNames(dir_.Path()).empty());

    // A record not yet read holds the same defaults.
    const Preferences fresh;
    EXPECT_EQ(fresh.TempDir, preferences.TempDir);
    EXPECT_EQ(fresh.PostShow, preferences.PostShow);
    EXPECT_EQ(fresh.MainHeight, preferences.MainHeight);
    EXPECT_EQ(fresh.Server, preferences.Server);
}

// The order is save the options, read again, write the geometry. The second write must add its
// keys without touching those of the first.
TEST_F(PreferencesFile, SaveThenCloseWritesTheFirstRunFile) {
    Preferences preferences = Read();
    const PreferencesWriteResult result = Save(preferences, "D:\\Downloads\\", 2, "50", "contributor1", "pw");
    EXPECT_TRUE(result.fileWritten);
    EXPECT_FALSE(result.passwordInMemoryOnly);
    preferences = Read();
    EXPECT_TRUE(WriteWindowGeometry(preferences, 120, 80, 800, 600));

    EXPECT_EQ(ReadBytes(path_), FixtureBytes("saved_then_closed.prefs"));
    EXPECT_EQ(StoredPassword(), "pw");
    preferences = Read();
    EXPECT_EQ(preferences.Password, "pw");
    EXPECT_EQ(preferences.User, "contributor1");
}

// The reverse order needs a fixture of its own: new keys go after the last line of their group, so
// here the geometry comes before the download directory, language and list length.
TEST_F(PreferencesFile, CloseWithoutFileWritesOnlyGeometryThenSaveAddsTheRest) {
    Preferences preferences = Read();
    EXPECT_TRUE(WriteWindowGeometry(preferences, 120, 80, 800, 600));
    EXPECT_EQ(ReadBytes(path_), FixtureBytes("closed_only.prefs"));

    preferences = Read();
    EXPECT_TRUE(Save(preferences, "D:\\Downloads\\", 2, "50", "contributor1", "pw").fileWritten);
    EXPECT_EQ(ReadBytes(path_), FixtureBytes("closed_then_saved.prefs"));
}

// The main window's numbers come as arguments, the viewer's from the record, so a MainX set in the
// record would not be written. Negative positions have to survive the round trip.
TEST_F(PreferencesFile, CloseWritesTheViewerGeometryHeldInMemory) {
    Preferences preferences = Read();
    preferences.ViewCodeX = 30;
    preferences.ViewCodeY = -40;
    preferences.ViewCodeWidth = 640;
    preferences.ViewCodeHeight = 480;
    EXPECT_TRUE(WriteWindowGeometry(preferences, -5, 7, 1024, 700));

    const Preferences read = Read();
    EXPECT_EQ(read.MainX, -5);
    EXPECT_EQ(read.MainY, 7);
    EXPECT_EQ(read.MainWidth, 1024);
    EXPECT_EQ(read.MainHeight, 700);
    EXPECT_EQ(read.ViewCodeX, 30);
    EXPECT_EQ(read.ViewCodeY, -40);
    EXPECT_EQ(read.ViewCodeWidth, 640);
    EXPECT_EQ(read.ViewCodeHeight, 480);
}

TEST_F(PreferencesFile, HandEditedFileIsReadAndKeepsItsLinesThroughASave) {
    CopyFixture("hand_edited.prefs");
    Preferences preferences = Read();
    EXPECT_EQ(preferences.TempDir, "/home/tester/") << "the second General group is never seen";
    EXPECT_EQ(preferences.Language, 1);
    EXPECT_EQ(preferences.PostShow, 25);
    EXPECT_EQ(preferences.User, "someone");

    // A save writes the download directory, language, list length and user together, so a value
    // that is to stay, such as User here, has to be handed in again.
    EXPECT_TRUE(Save(preferences, "/downloads/", 1, "30", preferences.User, "pw").fileWritten);
    EXPECT_EQ(ReadBytes(path_), FixtureBytes("hand_edited_saved.prefs"));
    preferences = Read();
    EXPECT_EQ(preferences.TempDir, "/downloads/");
    EXPECT_EQ(preferences.PostShow, 30);
}

TEST_F(PreferencesFile, ValuesAsTheyStandInTheFile) {
    // A row checks one field: textField or integerField points to it and the other is null.
    struct Case {
        const char* label;
        std::string general;  ///< lines of the General group
        std::string Preferences::*textField;
        std::string text;
        std::int32_t Preferences::*integerField;
        std::int32_t integer;
    };
    const Case cases[] = {
        {"empty download directory is not the home", "PreferenceTempDir =", &Preferences::TempDir, "",
         nullptr, 0},
        {"download directory stored unchanged", "PreferenceTempDir = /no/separator", &Preferences::TempDir,
         "/no/separator", nullptr, 0},
        {"list length that is a word reads as 0", "PreferencePostShow = all", nullptr, "",
         &Preferences::PostShow, 0},
        {"list length without blanks", "preferencepostshow=25", nullptr, "", &Preferences::PostShow, 25},
        {"language outside 0 to 2 kept as read", "PreferenceLanguage = 7", nullptr, "",
         &Preferences::Language, 7},
        {"negative position", "PreferenceMainX = -1200", nullptr, "", &Preferences::MainX, -1200},
        {"server set by hand", "PreferenceServer =  contrib.example.org ", &Preferences::Server,
         "contrib.example.org", nullptr, 0},
        {"empty server", "PreferenceServer =", &Preferences::Server, "", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(path_, "[General]\r\n" + c.general + "\r\n");
        const Preferences preferences = Read();
        if (c.textField) {
            EXPECT_EQ(preferences.*c.textField, c.text);
        }
        if (c.integerField) {
            EXPECT_EQ(preferences.*c.integerField, c.integer);
        }
    }
}

TEST_F(PreferencesFile, LanguageOutsideTheRangeStaysInTheFileAndResolvesAsAutomatic) {
    WriteBytes(path_, "[General]\r\nPreferenceLanguage = 7\r\n");
    const Preferences preferences = Read();
    EXPECT_EQ(preferences.Language, 7);
    EXPECT_EQ(ResolveLanguage(preferences.Language, true), LanguageFrench);
    EXPECT_EQ(ResolveLanguage(preferences.Language, false), LanguageEnglish);

    // Geometry is written without the language key, so the 7 stays; ResolveLanguage maps it only
    // for use and does not change the record.
    EXPECT_TRUE(WriteWindowGeometry(preferences, 1, 2, 3, 4));
    EXPECT_EQ(Read().Language, 7);
}

// In memory the text is ISO-8859-1, where a character of the user name has already become ?.
// Passing User back to the save therefore writes that ? into the file; the file stays UTF-8
// because it began with the mark.
TEST_F(PreferencesFile, Utf8FileKeepsItsMarkAndEncoding) {
    CopyFixture("utf8_bom.prefs");
    Preferences preferences = Read();
    EXPECT_EQ(preferences.TempDir, "/home/caf\xE9/");
    EXPECT_EQ(preferences.User, "Ren\xE9 ? R\xF6\xDFler");

    EXPECT_TRUE(Save(preferences, "/t\xE9l\xE9" "chargements/", 1, "50", preferences.User, "").fileWritten);
    EXPECT_EQ(ReadBytes(path_), FixtureBytes("utf8_bom_saved.prefs"));
    EXPECT_EQ(Read().TempDir, "/t\xE9l\xE9" "chargements/");
}

TEST_F(PreferencesFile, SaveRewritesTheFileEvenWithNoValueChanged) {
    WriteBytes(path_,
               "[General]\r\n\r\nPreferenceTempDir=/d/\r\nPreferenceLanguage=1\r\nPreferencePostShow=50\r\n"
               "[Contributor]\r\nPreferenceUser=u\r\nPreferencePassword=\r\n");
    store_.entries[path_] = "pw";
    const Preferences preferences = Read();
    const std::string postShow = std::to_string(preferences.PostShow);
    EXPECT_TRUE(Save(preferences, preferences.TempDir, preferences.Language, postShow, preferences.User,
                     preferences.Password)
                    .fileWritten);
    EXPECT_EQ(ReadBytes(path_),
              "[General]\r\nPreferenceTempDir = /d/\r\nPreferenceLanguage = 1\r\nPreferencePostShow = 50\r\n"
              "[Contributor]\r\nPreferenceUser = u\r\nPreferencePassword = \r\n");
}

TEST_F(PreferencesFile, ListLengthIsTheNumberAtTheStartOfItsText) {
    struct Case {
        std::string text;
        std::int32_t stored;
    };
    // Leading blanks are skipped and the number ends at the first other character: "  42 rows"
    // gives 42. Text without a number gives 0, which means that the list shows all contributions.
    const Case cases[] = {{"120", 120}, {"  42 rows", 42}, {"-3", -3}, {"", 0}, {"many", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(Save(Read(), "/d/", 2, c.text, "u", "p").fileWritten);
        EXPECT_EQ(Read().PostShow, c.stored);
    }
}

TEST_F(PreferencesFile, ReadableOldPasswordIsUsedThenMovedToTheStore) {
    CopyFixture("old_password.prefs");
    store_.entries[path_] = "older, in the store";
    Preferences preferences = Read();
    EXPECT_EQ(preferences.Password, "s3cret pass") << "the file's readable value wins";
    EXPECT_EQ(preferences.Server, "contrib.example.org");

    EXPECT_TRUE(WriteWindowGeometry(preferences, 1, 2, 3, 4));
    EXPECT_NE(ReadBytes(path_).find("PreferencePassword = s3cret pass\r\n"), std::string::npos)
        << "only a Save moves the password";

    // The save takes the password from the record, writes an empty key and hands the text to the
    // store, replacing the older entry there. The next read finds the file's key empty and so
    // takes the store's.
    EXPECT_TRUE(Save(preferences, preferences.TempDir, 2, "50", preferences.User, preferences.Password)
                    .fileWritten);
    const std::string bytes = ReadBytes(path_);
    EXPECT_NE(bytes.find("PreferencePassword = \r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_EQ(StoredPassword(), "s3cret pass");
    preferences = Read();
    EXPECT_EQ(preferences.Password, "s3cret pass");
    EXPECT_EQ(preferences.Server, "contrib.example.org") << "the server key survives every rewrite";
}

TEST_F(PreferencesFile, PasswordComesFromTheStoreWhenTheFileHasNone) {
    // Three ways for the file to have no password: blanks only, which are trimmed to nothing, no
    // key, and no Contributor group. In each the file exists, which is what lets the store be
    // asked.
    const std::string cases[] = {
        "[Contributor]\r\nPreferenceUser = u\r\nPreferencePassword =   \r\n",
        "[Contributor]\r\nPreferenceUser = u\r\n",
        "[General]\r\n",
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        WriteBytes(path_, content);
        store_.entries[path_] = "from the store";
        EXPECT_EQ(Read().Password, "from the store");
        store_.entries.clear();
        EXPECT_EQ(Read().Password, "");
    }
}

TEST_F(PreferencesFile, SaveSaysWhenThePasswordLastsOnlyForThisRun) {
    store_.reachable = false;
    // An unreachable store does not fail the save: the file is written, and the flag tells the
    // caller that the password will be lost at the end of the run.
    PreferencesWriteResult result = Save(Read(), "/d/", 1, "50", "u", "pw");
    EXPECT_TRUE(result.fileWritten);
    EXPECT_TRUE(result.passwordInMemoryOnly);
    EXPECT_EQ(ReadBytes(path_).find("pw"), std::string::npos);

    // The store is still unreachable here; the flag depends on the password not being empty as
    // well.
    result = Save(Read(), "/d/", 1, "50", "u", "");
    EXPECT_TRUE(result.fileWritten);
    EXPECT_FALSE(result.passwordInMemoryOnly) << "an empty password has nothing to lose";
}

TEST_F(PreferencesFile, PasswordEntryIsTheFilesAbsolutePath) {
    const test::ScopedCurrentDirectory inside(dir_.Path());
    // canonical resolves symbolic links, as the current directory reported by the system does; a
    // linked temporary directory would otherwise give two spellings of one path.
    const std::string absolute = std::filesystem::canonical(dir_.Path()).string() + "/zqc.prefs";
    EXPECT_EQ(PreferencesFilePath(), absolute);

    Preferences preferences;
    // The relative name is made absolute for the store's entry, so files of the same name in
    // different directories do not share a password.
    preferences.FilePath = "zqc.prefs";
    EXPECT_TRUE(WritePreferences(preferences, "/d/", 1, "50", "u", "pw", store_).fileWritten);
    EXPECT_EQ(store_.entries, (std::map<std::string, std::string>{{absolute, "pw"}}));
}

TEST_F(PreferencesFile, FailedWriteIsSilentAndChangesNothing) {
    // A path whose directory is a file cannot be written, even by root.
    WriteBytes(dir_.File("plain"), "a file");
    Preferences preferences;
    preferences.FilePath = dir_.File("plain/zqc.prefs");
    const PreferencesWriteResult result = WritePreferences(preferences, "/d/", 1, "10", "u", "pw", store_);
    EXPECT_FALSE(result.fileWritten);
    EXPECT_FALSE(result.passwordInMemoryOnly);
    EXPECT_EQ(store_.saves, 0) << "the password stays with the old values";
    EXPECT_FALSE(WriteWindowGeometry(preferences, 1, 2, 3, 4));
    ReadPreferences(preferences, store_);
    EXPECT_EQ(preferences.PostShow, 50);
    EXPECT_EQ(ReadBytes(dir_.File("plain")), "a file");
}

TEST_F(PreferencesFile, WriteCutShortKeepsTheOldFile) {
    // A file-size limit fails the write part-way, as a full disk does; it binds root too.
    CopyFixture("saved_then_closed.prefs");
    const std::string old = ReadBytes(path_);
    const Preferences preferences = Read();
    // 64 bytes are fewer than the new file needs, so the write starts and then fails. The expected
    // 0 stands for the false that the body returns.
    EXPECT_EQ(test::RunWithFileSizeLimit(64, [&] {
                  return Save(preferences, "/elsewhere/", 1, "10", "other", "pw").fileWritten;
              }),
              0);
    EXPECT_EQ(test::RunWithFileSizeLimit(64, [&] { return WriteWindowGeometry(preferences, 9, 9, 9, 9); }),
              0);
    EXPECT_EQ(ReadBytes(path_), old);
    // No half-written file may stay beside the old one.
    EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"zqc.prefs"});
    EXPECT_EQ(Read().TempDir, "D:\\Downloads\\");
}

TEST_F(PreferencesFile, ReadOnlyDirectoryGetsTheFileRewrittenInPlace) {
    CopyFixture("saved_then_closed.prefs");
    const Preferences preferences = Read();
    // Plain checks, not gtest assertions: for root the body runs in a child process.
    const bool rewritten = test::RunWithoutRootPrivileges(dir_.Path(), [&] {
        // Without write permission on the directory no file can be made or renamed in it, so
        // replacing the file by a finished copy is ruled out and the old one must be written
        // directly.
        bool ok = ::chmod(dir_.Path().c_str(), 0555) == 0;
        ok = ok && WriteWindowGeometry(preferences, 9, 8, 120, 130);
        // A file that may not be written either keeps what it holds.
        const std::string written = ReadBytes(path_);
        ok = ok && ::chmod(path_.c_str(), 0444) == 0;
        // Both ways are now closed: the directory takes no new file and the file itself is
        // read-only, so the call must return false and leave the bytes alone.
        ok = ok && !WriteWindowGeometry(preferences, 1, 1, 200, 200) && ReadBytes(path_) == written;
        // chmod stands left of && so that the permissions are restored even when an earlier check
        // failed; otherwise the file could not be removed from its directory afterwards.
        ok = ::chmod(path_.c_str(), 0644) == 0 && ok;
        ok = ::chmod(dir_.Path().c_str(), 0755) == 0 && ok;
        return ok && DirectoryNames(dir_.Path()) == std::vector<std::string>{"zqc.prefs"};
    });
    EXPECT_TRUE(rewritten) << "a writable file in a read-only directory is rewritten in place, and only it";
    const Preferences read = Read();
    EXPECT_EQ(read.MainX, 9);
    EXPECT_EQ(read.MainY, 8);
    EXPECT_EQ(read.MainWidth, 120);
    EXPECT_EQ(read.MainHeight, 130);
    EXPECT_EQ(read.User, "contributor1") << "the other keys stay";
}

}  // namespace
}  // namespace zqc
