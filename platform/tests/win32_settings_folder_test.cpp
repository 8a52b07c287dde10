// Where the settings go, against the real Windows file system. A folder that
// refuses the user cannot be made here (Wine keeps no access lists and runs
// as root); scripts/windows-stage.sh starts the installed program in such a
// folder.

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings_folder.h"
#include "platform/tests/win32_temp_dir.h"

namespace zqc::platform {
namespace {

using test::Wide;
using test::Win32TemporaryDirectory;
using test::WriteBytes;

TEST(Win32CanKeepFileIn, AnOpenFolderWithOrWithoutTheFileAndNothingLeftBehind) {
    struct Case {
        const char* name;
        bool file;
        DWORD attributes;
    };
    const Case cases[] = {
        {"no file", false, 0},
        {"a file", true, FILE_ATTRIBUTE_NORMAL},
        {"a read-only file", true, FILE_ATTRIBUTE_READONLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Win32TemporaryDirectory dir;
        if (c.file) {
            WriteBytes(dir.File("zqc.prefs"), "[General]\r\n");
            ASSERT_TRUE(::SetFileAttributesW(Wide(dir.File("zqc.prefs")).c_str(), c.attributes));
        }
        const std::vector<std::wstring> before = dir.Names();
        EXPECT_TRUE(CanKeepFileIn(dir.Path() + "\\", "zqc.prefs"));
        EXPECT_EQ(dir.Names(), before);
    }
}

TEST(Win32CanKeepFileIn, NoFolderNoBadNameNoEmptyName) {
    Win32TemporaryDirectory dir;
    WriteBytes(dir.File("plain"), "x");
    EXPECT_FALSE(CanKeepFileIn(dir.File("missing\\"), "zqc.prefs"));
    EXPECT_FALSE(CanKeepFileIn(dir.File("plain\\"), "zqc.prefs"));
    EXPECT_FALSE(CanKeepFileIn(dir.Path() + "\\", ""));
    EXPECT_FALSE(CanKeepFileIn(dir.Path() + std::string("\\a\0b\\", 5), "zqc.prefs")) << "a zero byte ends no name";
    // A folder in the file's place is no file to keep: the folder decides.
    ASSERT_TRUE(::CreateDirectoryW(Wide(dir.File("zqc.prefs")).c_str(), nullptr));
    EXPECT_TRUE(CanKeepFileIn(dir.Path() + "\\", "zqc.prefs"));
}

TEST(Win32CanKeepFileIn, AnEmptyDirectoryIsTheCurrentOne) {
    Win32TemporaryDirectory dir;
    wchar_t old[MAX_PATH];
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, old), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(Wide(dir.Path()).c_str()));
    const bool kept = CanKeepFileIn("", "zqc.prefs");
    const std::vector<std::wstring> names = dir.Names();
    ::SetCurrentDirectoryW(old);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(names.empty());
}

// The folder is the roaming application data's, the one the uninstaller
// offers to remove, made on the first call and found on the next.
TEST(Win32UserSettingsFolder, TheRoamingApplicationDataFolderMadeWhenMissing) {
    PWSTR roaming = nullptr;
    ASSERT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)));
    const std::wstring expected = std::wstring(roaming) + L"\\zqc test folder \u00E9";
    ::CoTaskMemFree(roaming);
    ::RemoveDirectoryW(expected.c_str());

    const std::string folder = UserSettingsFolder("zqc test folder \xE9");
    EXPECT_EQ(Wide(folder), expected + L"\\");
    const DWORD attributes = ::GetFileAttributesW(expected.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    EXPECT_EQ(UserSettingsFolder("zqc test folder \xE9"), folder) << "found again";
    EXPECT_TRUE(CanKeepFileIn(folder, "zqc.prefs"));
    EXPECT_TRUE(::RemoveDirectoryW(expected.c_str()));

    // A file in its place is not a folder to keep settings in.
    WriteBytes(folder.substr(0, folder.size() - 1), "x");
    EXPECT_EQ(UserSettingsFolder("zqc test folder \xE9"), "");
    EXPECT_TRUE(::DeleteFileW(expected.c_str()));
    EXPECT_EQ(UserSettingsFolder(""), "");
}

}  // namespace
}  // namespace zqc::platform
