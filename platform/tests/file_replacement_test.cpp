/*
 * Follows a ReplacementFile through its life: Create opens a temporary beside the target, Write
 * adds to it, and Commit renames it over the target. Until Commit succeeds the target keeps its
 * old bytes, and dropping the object removes the temporary. The tests break that path at different
 * points, with a blocked rename, a sweep of live temporaries, a failed write or a locked
 * directory, and list the directory to see what is left. The last test covers the helpers that
 * check and complete directory paths.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/paths.h"
#include "platform/temporary_files.h"
#include "platform/tests/file_temp_dir.h"
#include "platform/tests/posix_child_limits.h"

namespace zqc::platform {
namespace {

using test::DirectoryNames;
using test::ReadBytes;
using test::TemporaryDirectory;
using test::WriteBytes;

TEST(ReplacementFile, TheTargetChangesOnlyAtCommit) {
    TemporaryDirectory dir;
    const std::string target = dir.File("Demo.zq");
    WriteBytes(target, "old");
    auto file = ReplacementFile::Create(target);
    ASSERT_TRUE(file);
    const std::string temporary = file->TemporaryPath();
    // Being in the target's own directory puts the temporary on the same file system, which rename
    // requires.
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), dir.Path());
    EXPECT_EQ(std::filesystem::path(temporary).filename().string().front(), '.');
    // The length 4 carries the NUL along. With "er" from the second call the file must hold six
    // bytes, which shows that writes append and do not stop at a NUL.
    ASSERT_TRUE(file->Write(std::string("new\0", 4)));
    ASSERT_TRUE(file->Write("er"));
    EXPECT_EQ(ReadBytes(target), "old");
    ASSERT_TRUE(file->Commit());
    // After a commit the object owns no temporary: the path is empty and further calls report
    // failure.
    EXPECT_EQ(file->TemporaryPath(), "");
    EXPECT_FALSE(file->Commit());
    EXPECT_FALSE(file->Write("more"));
    // Destroyed before the final checks, to show that cleanup does not take the committed file
    // with it.
    file.reset();
    EXPECT_EQ(ReadBytes(target), std::string("new\0er", 6));
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"Demo.zq"});
}

TEST(ReplacementFile, AbandonedOrFailedItLeavesTheOldFileAndNoTemporary) {
    TemporaryDirectory dir;
    const std::string target = dir.File("Demo.zq");
    WriteBytes(target, "old");
    {
        auto file = ReplacementFile::Create(target);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write("partial"));
        // Close ends the writing without renaming. The block then ends with no Commit, so the
        // destructor has to remove the temporary.
        ASSERT_TRUE(file->Close());
        EXPECT_EQ(ReadBytes(file->TemporaryPath()), "partial");  // closed, still readable
    }
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"Demo.zq"});

    // A rename that cannot happen: a directory holds the target's name.
    const std::string blocked = dir.File("blocked");
    std::filesystem::create_directory(blocked);
    // Create accepts a target that is a directory; the conflict shows only at Commit, since a
    // plain file cannot be renamed over a directory.
    auto file = ReplacementFile::Create(blocked);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("x"));
    EXPECT_FALSE(file->Commit());
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // file is still alive here, so the failed Commit itself removed the temporary. "Demo.zq" comes
    // first because the names sort by byte value, capitals before small letters.
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"Demo.zq", "blocked"}));
    EXPECT_EQ(ReadBytes(target), "old");
}

// The sweep that runs when the process ends removes a temporary still being
// written, and leaves the committed files alone.
TEST(ReplacementFile, TheSweepAtTheEndRemovesOnlyLiveTemporaries) {
    TemporaryDirectory dir;
    auto committed = ReplacementFile::Create(dir.File("kept.zq"));
    ASSERT_TRUE(committed);
    ASSERT_TRUE(committed->Write("whole"));
    ASSERT_TRUE(committed->Commit());
    auto live = ReplacementFile::Create(dir.File("Demo.zq"));
    ASSERT_TRUE(live);
    ASSERT_TRUE(live->Write("half"));
    // The two names are kept.zq and the temporary of live; Demo.zq does not exist before its
    // commit.
    ASSERT_EQ(DirectoryNames(dir.Path()).size(), 2u);

    RemoveLiveTemporaryFiles();
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"kept.zq"});
    // The writer goes on unaware; its commit finds nothing to rename.
    EXPECT_FALSE(live->Commit());
    // Destroying a writer whose temporary is already gone must leave the rest of the directory
    // untouched.
    live.reset();
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"kept.zq"});
    EXPECT_EQ(ReadBytes(dir.File("kept.zq")), "whole");
}

// One failed write spoils the whole replacement. If Commit still renamed, a file cut at the limit
// would take the target's place.
TEST(ReplacementFile, AWriteThatFailsFailsTheCommit) {
    TemporaryDirectory dir;
    const std::string target = dir.File("big");
    EXPECT_EQ(test::RunWithFileSizeLimit(1000,
                                         [&] {
                                             auto file = ReplacementFile::Create(target);
                                             // The body is true only if the file was made and then
                                             // both writes and the commit failed, which comes back
                                             // as 1. The 5000 bytes exceed the limit of 1000.
                                             return file && !file->Write(std::string(5000, 'x')) &&
                                                    !file->Write("y") && !file->Commit();
                                         }),
              1);
    EXPECT_TRUE(DirectoryNames(dir.Path()).empty());
}

TEST(ReplacementFile, NoneWithoutAWritableDirectory) {
    TemporaryDirectory dir;
    EXPECT_FALSE(ReplacementFile::Create(dir.File("missing/x")));
    // A path that ends in a separator names no file to replace.
    EXPECT_FALSE(ReplacementFile::Create(dir.Path() + "/"));
    std::filesystem::create_directory(dir.File("locked"));
    const std::string locked = dir.File("locked");
    EXPECT_TRUE(test::RunWithoutRootPrivileges(dir.Path(), [&] {
        // Read and execute let the owner list and enter the directory but not add a name. Nothing
        // restores the mode here, because TemporaryDirectory gives the owner full rights again
        // before it removes the tree.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        return ReplacementFile::Create(locked + "/x") == nullptr;
    }));
    EXPECT_TRUE(DirectoryNames(locked).empty());
}

TEST(DirectoryPaths, ADirectoryCountsOnlyWithItsSeparator) {
    TemporaryDirectory dir;
    WriteBytes(dir.File("file"), "x");
    EXPECT_TRUE(IsDirectoryWithSeparator(dir.Path() + "/"));
    EXPECT_FALSE(IsDirectoryWithSeparator(dir.Path()));
    EXPECT_FALSE(IsDirectoryWithSeparator(dir.Path() + "\\"));  // no separator here
    // The trailing separator alone is not enough: what stands before it must exist and be a
    // directory.
    EXPECT_FALSE(IsDirectoryWithSeparator(dir.File("file") + "/"));
    EXPECT_FALSE(IsDirectoryWithSeparator(dir.File("missing") + "/"));
    EXPECT_FALSE(IsDirectoryWithSeparator(""));

    const test::ScopedCurrentDirectory inside(dir.Path());
    // Read back rather than built from dir.Path(), which may contain links that the current
    // directory shows resolved.
    const std::string current = CurrentDirectoryWithSeparator();
    EXPECT_EQ(AbsoluteDirectoryPath(""), current);
    // "sub" is never created, so the result is built from the text alone, with exactly one
    // separator at its end.
    EXPECT_EQ(AbsoluteDirectoryPath("sub"), current + "sub/");
    EXPECT_EQ(AbsoluteDirectoryPath("sub/"), current + "sub/");
    EXPECT_EQ(AbsoluteDirectoryPath("/abs/dir"), "/abs/dir/");
}

}  // namespace
}  // namespace zqc::platform
