/*
 * Checks which directory receives the preferences file. The table test passes PreferencesDirectory
 * both answers it depends on, so it touches no real folder and can use paths of either system. The
 * second test calls PreferencesFilePath inside a real temporary directory made current.
 */
#include "core/preferences_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/preferences.h"
#include "platform/tests/file_temp_dir.h"

namespace zqc {
namespace {

TEST(PreferencesDirectory, CurrentDirectoryUnlessItCannotTakeTheFileAndAUserFolderExists) {
    struct Case {
        const char* name;
        std::string current;
        bool currentTakesTheFile;
        std::string userFolder;
        std::string expected;
        // True in the rows where the current directory cannot take the file, even when the user
        // folder then turns out to be empty.
        bool userFolderAsked;
    };
    const Case cases[] = {
        {"writable current directory", "C:\\Work\\", true, "C:\\Users\\Zo\\AppData\\Roaming\\Zorqa Contribution\\",
         "C:\\Work\\", false},
        {"installed program's folder", "C:\\Program Files\\Zorqa Contribution\\", false,
         "C:\\Users\\Zo\\AppData\\Roaming\\Zorqa Contribution\\",
         "C:\\Users\\Zo\\AppData\\Roaming\\Zorqa Contribution\\", true},
        {"no user folder on this system", "/usr/share/", false, "", "/usr/share/", true},
        {"current directory unknown", "", false, "C:\\Users\\Zo\\AppData\\Roaming\\Zorqa Contribution\\",
         "C:\\Users\\Zo\\AppData\\Roaming\\Zorqa Contribution\\", true},
        {"current directory unknown, no user folder", "", false, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        const std::string directory = PreferencesDirectory(c.current, c.currentTakesTheFile, [&] {
            asked = true;
            return c.userFolder;
        });
        EXPECT_EQ(directory, c.expected);
        // Asking makes the folder: a program that keeps its settings where
        // it starts must leave no empty folder behind.
        EXPECT_EQ(asked, c.userFolderAsked);
    }
}

TEST(PreferencesDirectory, AWritableCurrentDirectoryHoldsTheFile) {
    const test::TemporaryDirectory dir;
    // Declared after dir, so it is destroyed first, while the directory it was given still exists.
    const test::ScopedCurrentDirectory inside(dir.Path());
    const std::filesystem::path file(PreferencesFilePath());
    EXPECT_EQ(file.filename(), "zqc.prefs");
    // Compares the directories themselves, not their spelling: a temporary path that runs through
    // a symbolic link would differ as text.
    EXPECT_TRUE(std::filesystem::equivalent(file.parent_path(), dir.Path())) << file;
    EXPECT_TRUE(test::DirectoryNames(dir.Path()).empty()) << "finding out leaves nothing behind";
}

}  // namespace
}  // namespace zqc
