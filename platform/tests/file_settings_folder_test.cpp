/*
 * Checks the answer to whether a settings file can be kept in a folder, over combinations of
 * directory and file modes, and that asking changes nothing there. The modes are set and the
 * question put inside RunWithoutRootPrivileges, as root would get past them. The folder is passed
 * with its trailing separator, and an empty one means the current directory.
 */
#include "platform/settings_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/tests/file_temp_dir.h"
#include "platform/tests/posix_child_limits.h"

namespace zqc::platform {
namespace {

using test::DirectoryNames;
using test::WriteBytes;

// The directory decides, unless a file there may be written in place.
TEST(CanKeepFileIn, TheDirectoryOrAWritableFileThere) {
    struct Case {
        const char* name;
        mode_t directoryMode;
        int fileMode;  // -1: no file
        bool kept;
    };
    // An open directory is enough whatever the file's mode. With a read-only directory the answer
    // depends on the file: 0644 can be rewritten in place, 0444 or no file cannot. Mode 0666 lacks
    // the execute bit, so no name inside can be reached.
    const Case cases[] = {
        {"open directory, no file", 0755, -1, true},
        {"open directory, writable file", 0755, 0644, true},
        {"open directory, read-only file", 0755, 0444, true},
        {"read-only directory, no file", 0555, -1, false},
        {"read-only directory, writable file", 0555, 0644, true},
        {"read-only directory, read-only file", 0555, 0444, false},
        {"directory that cannot be entered", 0666, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TemporaryDirectory dir;
        const std::string folder = dir.Path() + "/";
        const std::string file = dir.File("zqc.prefs");
        if (c.fileMode >= 0) WriteBytes(file, "[General]\r\n");
        const std::vector<std::string> before = DirectoryNames(dir.Path());
        // Plain checks, not gtest assertions: for root the body runs in a child process.
        const bool answered = test::RunWithoutRootPrivileges(dir.Path(), [&] {
            // The file's mode is set first, because once the directory is 0666 the path to the
            // file no longer resolves.
            bool ok = (c.fileMode < 0 || ::chmod(file.c_str(), static_cast<mode_t>(c.fileMode)) == 0) &&
                      ::chmod(dir.Path().c_str(), c.directoryMode) == 0;
            ok = ok && CanKeepFileIn(folder, "zqc.prefs") == c.kept;
            // The directory is opened again before ok is looked at, so this happens after a failed
            // step too.
            return ::chmod(dir.Path().c_str(), 0755) == 0 && ok;
        });
        EXPECT_TRUE(answered);
        EXPECT_EQ(DirectoryNames(dir.Path()), before) << "asking leaves the directory as it was";
    }
}

TEST(CanKeepFileIn, AMissingFolderOrAFileInItsPlaceTakesNothing) {
    const test::TemporaryDirectory dir;
    WriteBytes(dir.File("plain"), "x");
    EXPECT_FALSE(CanKeepFileIn(dir.File("missing/"), "zqc.prefs"));
    EXPECT_FALSE(CanKeepFileIn(dir.File("plain/"), "zqc.prefs"));
    // The folder that holds "plain" is itself accepted, so the refusals above come from the paths
    // asked about.
    EXPECT_TRUE(CanKeepFileIn(dir.Path() + "/", "zqc.prefs"));
}

TEST(CanKeepFileIn, AnEmptyDirectoryIsTheCurrentOne) {
    const test::TemporaryDirectory dir;
    // Declared after dir and so destroyed first: the process has left the directory by the time it
    // is removed.
    const test::ScopedCurrentDirectory inside(dir.Path());
    EXPECT_TRUE(CanKeepFileIn("", "zqc.prefs"));
    const bool refused = test::RunWithoutRootPrivileges(dir.Path(), [&] {
        // "." and "" both mean the directory entered above, so changing the mode of one must
        // change the answer for the other.
        const bool ok = ::chmod(".", 0555) == 0 && !CanKeepFileIn("", "zqc.prefs");
        return ::chmod(".", 0755) == 0 && ok;
    });
    EXPECT_TRUE(refused);
}

// Here the settings stay where the program starts, whatever that allows.
TEST(UserSettingsFolder, NoneOnThisSystem) { EXPECT_EQ(UserSettingsFolder("Zorqa Contribution"), ""); }

}  // namespace
}  // namespace zqc::platform
