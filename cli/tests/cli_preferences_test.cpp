/*
 * Checks what the command line reads from zqc.prefs in the current directory: the server, language
 * and list length, and the stored user and password. Each case writes its file into a new
 * temporary directory, makes that the current one and only then calls the reader. A fake password
 * store counts how often it is asked. The file is compared afterwards, because reading must not
 * rewrite it.
 */
#include "cli/cli_preferences.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "cli/cli_credentials.h"
#include "core/password_store.h"
#include "core/preferences.h"

#include "platform/tests/file_temp_dir.h"

namespace zqc::cli {
namespace {

struct Case {
    const char* name;
    const char* file;  ///< content of ./zqc.prefs; null for no file
    std::optional<std::string> server;
    std::optional<int> language;
    // The default lets the rows that are not about the list length leave this value out.
    std::optional<std::int32_t> postShow = std::nullopt;
};

TEST(ReadCliPreferences, TakesServerLanguageAndListLengthFromTheCurrentDirectory) {
    // Group and key names match in either case, and blanks around a value are dropped. An empty
    // server counts as unset, so another source can supply it. A list length that is no number
    // becomes 0 and not unset; for the list command 0 means no limit, so "all" lists everything.
    const Case cases[] = {
        {"no file", nullptr, std::nullopt, std::nullopt},
        {"both keys, hand-written case",
         "[general]\r\npreferenceserver=10.1.2.3:8080 \r\nPreferenceLanguage = 1\r\n", "10.1.2.3:8080", 1},
        {"language only", "[General]\r\nPreferenceLanguage = 7\r\n", std::nullopt, 7},
        {"empty server is no server", "[General]\r\nPreferenceServer =\r\n", std::nullopt, std::nullopt},
        {"keys of another group", "[Contributor]\r\nPreferenceServer = elsewhere\r\n", std::nullopt,
         std::nullopt},
        {"list length", "[General]\r\nPreferencePostShow = 7\r\n", std::nullopt, std::nullopt, 7},
        {"list length that is a word", "[General]\r\nPreferencePostShow = all\r\n", std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        test::TemporaryDirectory dir;
        if (c.file != nullptr) test::WriteBytes(dir.File("zqc.prefs"), c.file);
        // Has to come before the read, which looks for the file in the current directory. It is
        // declared after dir, so its scope ends before the directory is removed.
        const test::ScopedCurrentDirectory here(dir.Path());
        CliEnvironment environment;
        ReadCliPreferences(environment);
        EXPECT_EQ(environment.preferencesServer, c.server) << c.name;
        EXPECT_EQ(environment.preferencesLanguage, c.language) << c.name;
        EXPECT_EQ(environment.preferencesPostShow, c.postShow) << c.name;
        EXPECT_EQ(test::ReadBytes(dir.File("zqc.prefs")), c.file == nullptr ? "" : c.file)
            << c.name << ": reading leaves the file as it was";
    }
}

// Stands in for the system's password store, so that the test neither depends on nor touches real
// entries.
class FakeStore final : public PasswordStore {
public:
    std::optional<std::string> Load(const std::string& entry) override {
        // Counts failed lookups as well, so the "nothing stored" case still shows that the store
        // was asked.
        ++loads;
        const auto found = passwords.find(entry);
        if (found == passwords.end()) return std::nullopt;
        return found->second;
    }
    // Keeps nothing; only reading is tested here.
    PasswordKept Save(const std::string&, const std::string&) override { return PasswordKept::InMemoryOnly; }

    std::map<std::string, std::string> passwords;
    int loads = 0;
};

TEST(ReadStoredCredentials, TakesTheUserOfTheFileAndThePasswordAsTheDesktopProgramDoes) {
    struct StoredCase {
        const char* name;
        const char* file;  ///< content of ./zqc.prefs; null for no file
        const char* stored;  ///< the store's password for this file; null for none
        Credentials expected;
        bool storeAsked;
    };
    // The store is asked only when the file exists and holds no readable password. An empty
    // PreferencePassword counts as none, so "kept" is used, while "old" in the file wins without a
    // lookup. A password that is found nowhere comes back empty and the user is still returned.
    const StoredCase cases[] = {
        {"no file: the store is not asked", nullptr, "kept", {"", ""}, false},
        {"user with the stored password", "[Contributor]\r\nPreferenceUser = Zo\xE9\r\nPreferencePassword =\r\n",
         "kept", {"Zo\xE9", "kept"}, true},
        {"a readable password of an older file wins", "[contributor]\r\npreferenceuser=ann\r\npreferencepassword=old\r\n",
         "kept", {"ann", "old"}, false},
        {"nothing stored", "[Contributor]\r\nPreferenceUser = ann\r\n", nullptr, {"ann", ""}, true},
    };
    for (const StoredCase& c : cases) {
        test::TemporaryDirectory dir;
        if (c.file != nullptr) test::WriteBytes(dir.File("zqc.prefs"), c.file);
        const test::ScopedCurrentDirectory here(dir.Path());
        FakeStore store;
        // Set after the change of directory, because the entry is named after the path of the
        // preferences file. Named earlier, it could belong to another path and would not be found.
        if (c.stored != nullptr) store.passwords[PasswordEntryName(PreferencesFilePath())] = c.stored;
        const Credentials read = ReadStoredCredentials(store);
        EXPECT_EQ(read.user, c.expected.user) << c.name;
        EXPECT_TRUE(read.password == c.expected.password) << c.name;  // a password is never printed
        EXPECT_EQ(store.loads > 0, c.storeAsked) << c.name;
        EXPECT_EQ(test::ReadBytes(dir.File("zqc.prefs")), c.file == nullptr ? "" : c.file) << c.name;
    }
}

}  // namespace
}  // namespace zqc::cli
