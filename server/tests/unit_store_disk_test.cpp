// The store on a disk that is full: a removal, which frees space, still works.
// The full disk is a small memory file system of the test's own, mounted in a
// mount namespace of a child process (which needs the right to do so).

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/tests/file_temp_dir.h"
#include "server/contribution_store.h"

namespace zqc::server {
namespace {

// Exit codes of the child.
constexpr int Passed = 0;
constexpr int NoMount = 77;

ContributionRecord Record(std::string_view stamp) {
    ContributionRecord record;
    const std::string s(stamp);
    record[FieldXmlfile] = "C" + s + ".000.xml";
    record[FieldHostfile] = "C" + s + ".000.bin";
    record[FieldDate] = s;
    record[FieldContributor] = "Ann";
    record[FieldPassword] = "pw";
    record[FieldLdescription] = std::string(20'000, 'd');
    return record;
}

// Fills the file system of directory to its last byte.
void FillDisk(const std::string& directory) {
    std::FILE* filler = std::fopen((directory + "/filler").c_str(), "wb");
    if (filler == nullptr) return;
    const std::string block(64 * 1024, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    for (std::size_t size = 4096; size > 0; size /= 2) {
        while (std::fwrite(block.data(), 1, size, filler) == size && std::fflush(filler) == 0) {
        }
    }
    std::fclose(filler);
}

int RemoveOnAFullDisk(const std::string& directory) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=16m") != 0) {
        return NoMount;
    }
    const std::string files = directory + "/upload";
    std::filesystem::create_directory(files);
    std::string error;
    auto store = ContributionStore::Open(directory + "/zqc.sqlite3", files, error);
    if (!store || !std::filesystem::exists(directory + "/zqc.sqlite3-reserve")) return 2;
    for (int i = 0; i < 20; ++i) {
        if (store->Save(Record(std::to_string(1300000000 + i))) != SaveOutcome::Created) return 3;
    }
    if (store->Attach("C1300000000.000.bin", std::string(100'000, 'x')) != AttachOutcome::Attached) return 4;
    FillDisk(directory);
    if (store->Save(Record("1400000000")) != SaveOutcome::Failed) return 5;  // the disk is full indeed
    if (store->Remove("C1300000000.000.xml", "Ann", "pw") != RemoveOutcome::Removed) return 6;
    if (store->Remove("C1300000001.000.xml", "Ann", "pw") != RemoveOutcome::Removed) return 7;
    if (store->Count() != 18 || std::filesystem::exists(files + "/C1300000000.000.bin")) return 8;
    // Once there is room again, the reserve is whole again.
    std::filesystem::remove(directory + "/filler");
    if (store->Remove("C1300000002.000.xml", "Ann", "pw") != RemoveOutcome::Removed) return 9;
    if (std::filesystem::file_size(directory + "/zqc.sqlite3-reserve") < ContributionStore::ReserveBytes) return 10;
    return Passed;
}

TEST(StoreOnAFullDisk, ARemovalStillFreesSpace) {
    test::TemporaryDirectory directory;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(RemoveOnAFullDisk(directory.Path()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NoMount) GTEST_SKIP() << "no right to mount a file system of the test's own";
    EXPECT_EQ(WEXITSTATUS(status), Passed) << "the step that failed";
}

}  // namespace
}  // namespace zqc::server
