/*
 * Runs file replacement, in-place rewriting, whole-file reading and the path helpers against real
 * files. The file tests work in a fresh TemporaryDirectory, and listing it afterwards shows both
 * what survived and whether a temporary was left behind. Refusals that depend on mode bits go
 * through RunWithoutRootPrivileges, because root is not held back by them; the size-limit and kill
 * tests do their writing under test::RunWithFileSizeLimit or in a forked child. Umask, current
 * directory and HOME belong to the whole process, so scoped objects change them and put them back
 * before the next test.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_file.h"
#include "platform/paths.h"
#include "platform/tests/file_temp_dir.h"
#include "platform/tests/posix_child_limits.h"
#include "tests/support/scoped_environment.h"

namespace zqc::platform {
namespace {

using test::DirectoryNames;
using test::ReadBytes;
using test::TemporaryDirectory;
using test::WriteBytes;

// Masking with 07777 drops the file-type bits of st_mode and keeps the permission, set-id and
// sticky bits, so the result compares directly with values such as 0640. stat follows links, so
// for a link this is the mode of its target.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets the process's umask for one test.
class ScopedUmask {
public:
    // umask returns the mask it replaces, so one call both sets the new mask and saves the old
    // one.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(ReplaceFileContent, LeavesExactlyTheNewBytesAndNothingElse) {
    const std::string big(3 << 20, 'x');
    // The count 19 takes in the 18 characters written and the literal's closing NUL; without a
    // count the string would stop at the first NUL, after "nul ".
    const std::string cases[] = {"", "one line\r\n", std::string("nul \0 cr \r high \xE9\xFF", 19), big};
    for (const bool existed : {false, true}) {
        for (const std::string& content : cases) {
            SCOPED_TRACE(testing::Message() << "existed " << existed << ", " << content.size() << " bytes");
            TemporaryDirectory dir;
            const std::string path = dir.File("zqc.prefs");
            // A longer old file shows that the new one is cut after its own end.
            if (existed) WriteBytes(path, std::string(big.size() + 10, 'o'));
            ASSERT_TRUE(ReplaceFileContent(path, content));
            EXPECT_EQ(ReadBytes(path), content);
            // An exact listing, not a mere existence check, so a temporary left beside the file
            // fails the test.
            EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"zqc.prefs"});
        }
    }
}

// With umask 027 a new file gets 0666 & ~027 = 0640. An existing file must keep its mode whatever
// the mask says.
TEST(ReplaceFileContent, NewFileFollowsUmaskAndOldFileKeepsItsMode) {
    const ScopedUmask mask(027);
    TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    ASSERT_TRUE(ReplaceFileContent(path, "new"));
    EXPECT_EQ(ModeOf(path), 0640u);

    // chmod ignores the umask, so each mode is set exactly. 0666 and 0604 contain bits that the
    // mask would strip, which tells a mode carried over from the old file from one given at
    // creation.
    for (const mode_t mode : {0600u, 0644u, 0604u, 0666u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(ReplaceFileContent(path, "again"));
        EXPECT_EQ(ModeOf(path), mode);
    }
}

TEST(ReplaceFileContent, ReplacesTheFileThatALinkNames) {
    TemporaryDirectory dir;
    std::filesystem::create_directory(dir.File("real"));
    const std::string target = dir.File("real/zqc.prefs");
    const std::string link = dir.File("zqc.prefs");
    WriteBytes(target, "old");
    // A relative link target is resolved from the link's own directory, so this names
    // real/zqc.prefs inside dir wherever the process runs.
    std::filesystem::create_symlink("real/zqc.prefs", link);

    ASSERT_TRUE(ReplaceFileContent(link, "new"));
    // is_symlink looks at the link itself. Renaming the new file over the link's own path would
    // have turned it into a plain file and left the target old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(DirectoryNames(dir.File("real")), std::vector<std::string>{"zqc.prefs"});
}

// These paths fail because of what they name, not because of permission bits, so the result is the
// same for root.
TEST(ReplaceFileContent, FailsWhereNoFileCanBeMadeEvenForRoot) {
    TemporaryDirectory dir;
    WriteBytes(dir.File("plain"), "a file, not a directory");
    std::filesystem::create_directory(dir.File("folder"));
    struct Case {
        const char* label;
        std::string path;
    };
    const Case cases[] = {
        {"parent is a file", dir.File("plain/zqc.prefs")},
        {"parent is missing", dir.File("missing/zqc.prefs")},
        {"path is a directory", dir.File("folder")},
        {"empty path", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(ReplaceFileContent(c.path, "new"));
    }
    EXPECT_EQ(ReadBytes(dir.File("plain")), "a file, not a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
    // The missing parent was not created, and no attempt left a temporary.
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"folder", "plain"}));
}

TEST(ReplaceFileContent, WriteFailureMidwayKeepsOldFileAndRemovesTemporary) {
    // A file-size limit makes the write fail after some bytes, as a full disk
    // does, and binds root as well.
    TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    const std::string old = "[General]\r\nPreferencePostShow = 50\r\n";
    WriteBytes(path, old);
    // The limit of 4096 bytes is far below the 100000 to be written. The body's bool comes back as
    // a number, so 0 means that ReplaceFileContent returned false.
    const int result = test::RunWithFileSizeLimit(4096, [&] {
        return ReplaceFileContent(path, std::string(100000, 'n'));
    });
    EXPECT_EQ(result, 0) << "the write must report the failure";
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"zqc.prefs"});
}

TEST(ReplaceFileContent, ReadOnlyDirectoryOrFileKeepsOldContent) {
    TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    WriteBytes(path, "old");

    // Plain checks, not gtest assertions: for root the body runs in a child process.
    const bool kept = test::RunWithoutRootPrivileges(dir.Path(), [&] {
        bool ok = ::chmod(path.c_str(), 0444) == 0;
        // A rename needs write permission on the directory only, so it could replace a read-only
        // file. The refusal expected here has to come from the file's own mode.
        ok = ok && !ReplaceFileContent(path, "new") && ReadBytes(path) == "old";  // read-only file
        // The file becomes writable again first, so that the directory is the only obstacle left.
        ok = ok && ::chmod(path.c_str(), 0644) == 0 && ::chmod(dir.Path().c_str(), 0555) == 0;
        ok = ok && !ReplaceFileContent(path, "new");  // read-only directory
        // The chmod stands before "&& ok" so that it runs even when an earlier step failed and
        // short-circuited the rest.
        ok = ::chmod(dir.Path().c_str(), 0755) == 0 && ok;
        return ok && ReadBytes(path) == "old" &&
               DirectoryNames(dir.Path()) == std::vector<std::string>{"zqc.prefs"};
    });
    EXPECT_TRUE(kept) << "a read-only file or directory must fail the write and keep the old content";
    EXPECT_EQ(ReadBytes(path), "old");
}

// Tells a rewrite from a replacement: writing in place keeps the inode number, while renaming
// another file over the path brings a new one. Gives 0 when the path cannot be examined.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(ReplaceOrRewriteFileContent, RewritesInPlaceOnlyWhereTheDirectoryRefuses) {
    TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    WriteBytes(path, "old content, longer than the new");

    // Writable directory: the crash-safe replacement, a new file in its place.
    const ino_t before = InodeOf(path);
    ASSERT_TRUE(ReplaceOrRewriteFileContent(path, "replaced"));
    EXPECT_EQ(ReadBytes(path), "replaced");
    // A file renamed over the old one was made while the old one still held its number, so the two
    // cannot be equal.
    EXPECT_NE(InodeOf(path), before) << "renamed over, not written in place";

    // Plain checks, not gtest assertions: for root the body runs in a child process.
    const bool rewritten = test::RunWithoutRootPrivileges(dir.Path(), [&] {
        bool ok = ::chmod(path.c_str(), 0640) == 0 && ::chmod(dir.Path().c_str(), 0555) == 0;
        // Taken only now, because the replacement above has already changed the inode.
        const ino_t same = InodeOf(path);
        // Shows first that plain replacement is refused here, so the success on the next line can
        // come only from the in-place path.
        ok = ok && !ReplaceFileContent(path, "new") && ReadBytes(path) == "replaced";
        ok = ok && ReplaceOrRewriteFileContent(path, "new") && ReadBytes(path) == "new";
        // Rewriting in place touches neither the inode nor the mode.
        ok = ok && InodeOf(path) == same && ModeOf(path) == 0640;
        // A file that may not be written either keeps its content.
        ok = ok && ::chmod(path.c_str(), 0440) == 0;
        ok = ok && !ReplaceOrRewriteFileContent(path, "lost") && ReadBytes(path) == "new";
        // No file to rewrite: nothing is made.
        ok = ok && !ReplaceOrRewriteFileContent(dir.File("other.prefs"), "x");
        ok = ::chmod(dir.Path().c_str(), 0755) == 0 && ok;
        return ok && DirectoryNames(dir.Path()) == std::vector<std::string>{"zqc.prefs"};
    });
    EXPECT_TRUE(rewritten) << "a writable file in a read-only directory is rewritten in place, and only it";
    EXPECT_EQ(ReadBytes(path), "new");
}

// A process killed while replacing the file, at whatever point, leaves the old
// content or the new one in full.
TEST(ReplaceFileContent, KillAtAnyPointLeavesOldOrNewContent) {
    TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    std::vector<std::string> versions;
    for (char v = '0'; v < '3'; ++v) {
        // Each version has 8 + 1 + 2 + 2097152 + 4 + 1 = 2097168 bytes, so size cannot tell them
        // apart. The digit fills the middle and marks both ends, so a cut or mixed file equals
        // none of them.
        versions.push_back(std::string("version ") + v + "\r\n" + std::string(2 << 20, v) + "end " + v);
    }
    WriteBytes(path, versions[0]);

    // The delay is round * 7919 modulo 15000 microseconds: 0, 7919, 838, 8757 and so on, spread
    // over the range rather than rising steadily.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Starts at version 1 because the file already holds version 0. The loop has no exit,
            // so the child ends by the signal and never returns into gtest or runs the parent's
            // destructors.
            for (std::size_t i = 1;; ++i) ReplaceFileContent(path, versions[i % versions.size()]);
        }
        // Varied delays put the kill at different steps of the replacement;
        // what is checked does not depend on where it lands.
        std::this_thread::sleep_for(std::chrono::microseconds((round * 7919) % 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped nothing writes to the directory any more, so the checks below
        // see a settled state.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const std::string content = ReadBytes(path);
        bool whole = false;
        for (const std::string& version : versions) whole = whole || content == version;
        ASSERT_TRUE(whole) << "the file holds " << content.size() << " bytes of no version";

        // SIGKILL allows no cleanup, so a temporary may remain. It is removed here so that the
        // next round starts with the file alone.
        for (const std::string& name : DirectoryNames(dir.Path())) {
            if (name == "zqc.prefs") continue;
            // A left-over temporary is hidden and named apart from the file.
            EXPECT_EQ(name.rfind(".zqc.prefs.", 0), 0u) << name;
            std::filesystem::remove(dir.File(name));
        }
    }
}

TEST(ReadWholeFile, ReadsEveryByteOrFails) {
    TemporaryDirectory dir;
    // Nine bytes with a NUL, a CR LF pair, a UTF-8 byte order mark and a byte that is invalid in
    // UTF-8: none may be dropped, translated or taken as the end.
    const std::string bytes("a\0b\r\n\xEF\xBB\xBF\xFF", 9);
    WriteBytes(dir.File("bytes"), bytes);
    WriteBytes(dir.File("empty"), "");
    std::filesystem::create_directory(dir.File("folder"));

    std::string content = "stale";
    ASSERT_TRUE(ReadWholeFile(dir.File("bytes"), content));
    EXPECT_EQ(content, bytes);
    // content still holds the nine bytes of the previous read, so an empty file has to clear it.
    ASSERT_TRUE(ReadWholeFile(dir.File("empty"), content));
    EXPECT_EQ(content, "");
    EXPECT_FALSE(ReadWholeFile(dir.File("missing"), content));
    EXPECT_FALSE(ReadWholeFile(dir.File("folder"), content));
}

TEST(CurrentDirectory, EndsWithOneSeparatorAndPrefixesRelativePaths) {
    TemporaryDirectory dir;
    // The temporary directory may be reached through a link, while the system reports the current
    // directory with links resolved, so the expected value is resolved too.
    const std::string canonical = std::filesystem::canonical(dir.Path()).string();
    {
        const test::ScopedCurrentDirectory inside(dir.Path());
        EXPECT_EQ(CurrentDirectoryWithSeparator(), canonical + "/");
        EXPECT_EQ(AbsolutePath("zqc.prefs"), canonical + "/zqc.prefs");
        EXPECT_EQ(AbsolutePath("/elsewhere/zqc.prefs"), "/elsewhere/zqc.prefs");
    }
    // The root already ends in its separator, and a second one must not be added.
    const test::ScopedCurrentDirectory root("/");
    EXPECT_EQ(CurrentDirectoryWithSeparator(), "/");
    EXPECT_EQ(AbsolutePath("zqc.prefs"), "/zqc.prefs");
}

TEST(HomeDirectory, ComesFromHomeElseTheUserDatabaseWithSeparator) {
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    // Copied at once, because getpwuid returns storage that a later call may overwrite.
    std::string fromDatabase = user->pw_dir;
    if (fromDatabase.back() != '/') fromDatabase += '/';

    struct Case {
        // nullopt removes the variable and "" sets it to nothing; both must fall back to the user
        // database.
        std::optional<std::string> home;
        std::string expected;
    };
    const Case cases[] = {
        {"/home/someone", "/home/someone/"},
        {"/home/someone/", "/home/someone/"},
        {"/", "/"},
        {"", fromDatabase},
        {std::nullopt, fromDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home.value_or("(unset)"));
        const test::ScopedEnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(HomeDirectoryWithSeparator(), c.expected);
    }
}

}  // namespace
}  // namespace zqc::platform
