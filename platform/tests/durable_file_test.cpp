// The durable-file steps on the real file system of each system.

#include "platform/durable_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/tests/file_temp_dir.h"

namespace zqc::platform {
namespace {

using test::ReadBytes;
using test::WriteBytes;

TEST(DurableFile, ANewFileReplacesWhateverWasThereAndReadsBack) {
    test::TemporaryDirectory dir;
    const std::string path = dir.File("stored.bin");
    const char raw[] = "with a zero\0 byte and \xA4\xAF";
    // The array's size includes its terminating zero, hence the minus one. Passing the length
    // keeps the embedded zero, where construction from the pointer alone would stop.
    const std::string bytes(raw, sizeof raw - 1);
    ASSERT_TRUE(WriteNewDurableFile(path, bytes));
    EXPECT_EQ(ReadBytes(path), bytes);

    // The old content is longer than "new", so a write that did not drop it would leave its tail
    // in the read.
    WriteBytes(path, "an older and longer content than the new one");
    ASSERT_TRUE(WriteNewDurableFile(path, "new"));
    std::string read;
    ASSERT_TRUE(ReadRegularFile(path, read));
    EXPECT_EQ(read, "new");
    // The string still holds "new" here, so the read of an empty file must clear it, not just add
    // nothing.
    ASSERT_TRUE(WriteNewDurableFile(path, ""));
    ASSERT_TRUE(ReadRegularFile(path, read));
    EXPECT_EQ(read, "");
}

TEST(DurableFile, ANewFileIsTheOwnersAlone) {
    test::TemporaryDirectory dir;
    for (const char* name : {"written", "created"}) {
        const std::string path = dir.File(name);
        ASSERT_TRUE(name == std::string("written") ? WriteNewDurableFile(path, "x") : CreateOwnerOnlyFile(path));
        // The mask keeps the nine rwx bits, which must equal 0600 exactly: any group or other bit
        // fails, and so does owner execute.
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
    }
}

TEST(DurableFile, FailuresSayWhy) {
    test::TemporaryDirectory dir;
    std::string read = "kept";
    // Cleared first, so that the code checked below comes from this call and not from an earlier
    // failure.
    errno = 0;
    EXPECT_FALSE(ReadRegularFile(dir.File("missing"), read));
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_FALSE(ReadRegularFile(dir.Path(), read)) << "a directory is no file";
    // Which code a directory gives is left open; it only has to be set.
    EXPECT_NE(errno, 0);
    errno = 0;
    EXPECT_FALSE(WriteNewDurableFile(dir.File("no/such/directory/file"), "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(SyncDirectory(dir.File("missing")));
}

TEST(DurableFile, AnOwnerOnlyFileIsMadeOnceAndThenLeftAsItIs) {
    test::TemporaryDirectory dir;
    const std::string path = dir.File("library.db");
    ASSERT_TRUE(CreateOwnerOnlyFile(path));
    EXPECT_EQ(ReadBytes(path), "");
    // Content written between the two calls shows that the second succeeds without truncating the
    // file.
    WriteBytes(path, "records");
    ASSERT_TRUE(CreateOwnerOnlyFile(path));
    EXPECT_EQ(ReadBytes(path), "records");
    EXPECT_TRUE(SyncDirectory(dir.Path()));
}

}  // namespace
}  // namespace zqc::platform
