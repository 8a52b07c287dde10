#include "server/contribution_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/tests/file_temp_dir.h"
#include "protocol/list.h"

namespace zqc::server {
namespace {

using test::TemporaryDirectory;

ContributionRecord Record(std::string_view stamp, std::string_view contributor = "Ann",
                          std::string_view password = "pw") {
    ContributionRecord record;
    const std::string s(stamp);
    record[FieldXmlfile] = "C" + s + ".000.xml";
    record[FieldXmlsubv] = "000";
    record[FieldHostfile] = "C" + s + ".000.bin";
    record[FieldDownload] = "0";
    record[FieldFile] = "a.zq";
    record[FieldDate] = s;
    record[FieldContributor] = contributor;
    record[FieldPassword] = password;
    record[FieldSdescription] = "Caf\xE9 \x80\xFF";
    record[FieldLdescription] = "one\r\ntwo";
    record[FieldCategory] = "C013";
    return record;
}

std::string Joined(const ContributionRecord& record) {
    std::string text;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i != 0) text += FieldSeparator;
        text += record[i];
    }
    return text + RecordSeparator;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = ContributionStore::Open(":memory:", files.Path(), error);
        ASSERT_TRUE(store) << error;
    }
    TemporaryDirectory files;
    std::unique_ptr<ContributionStore> store;
};

TEST_F(StoreTest, ListsEveryFieldBytesAsGivenInCreationOrder) {
    EXPECT_EQ(*store->ListBody(), "");
    const ContributionRecord later = Record("1300000000");
    const ContributionRecord earlier = Record("1200000000", "Bob");
    ASSERT_EQ(store->Save(later), SaveOutcome::Created);
    ASSERT_EQ(store->Save(earlier), SaveOutcome::Created);
    EXPECT_EQ(*store->ListBody(), Joined(later) + Joined(earlier));
}

TEST_F(StoreTest, OnlyTheOwnerReplacesAContribution) {
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    ContributionRecord edit = Record("1300000000");
    edit[FieldSdescription] = "edited";
    EXPECT_EQ(store->Save(edit), SaveOutcome::Updated);
    EXPECT_EQ(*store->ListBody(), Joined(edit));

    ContributionRecord byOther = Record("1300000000", "Bob", "pw");
    byOther[FieldSdescription] = "hijacked";
    ContributionRecord wrongPassword = Record("1300000000", "Ann", "PW");
    wrongPassword[FieldSdescription] = "hijacked";
    EXPECT_EQ(store->Save(byOther), SaveOutcome::NotOwner);
    EXPECT_EQ(store->Save(wrongPassword), SaveOutcome::NotOwner);
    EXPECT_EQ(*store->ListBody(), Joined(edit)) << "a refused save changes nothing";
}

TEST_F(StoreTest, AHostfileBelongsToOneContribution) {
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    ContributionRecord other = Record("1300000001");
    other[FieldHostfile] = "C1300000000.000.bin";
    EXPECT_EQ(store->Save(other), SaveOutcome::HostfileTaken);

    // Renaming the hostfile is fine until its file is stored.
    ContributionRecord renamed = Record("1300000000");
    renamed[FieldHostfile] = "renamed.bin";
    EXPECT_EQ(store->Save(renamed), SaveOutcome::Updated);
    ASSERT_EQ(store->Attach("renamed.bin", "data"), AttachOutcome::Attached);
    renamed[FieldHostfile] = "again.bin";
    EXPECT_EQ(store->Save(renamed), SaveOutcome::HostfileLocked);
    EXPECT_EQ(store->ReadFile("renamed.bin"), "data");
}

TEST_F(StoreTest, AFileIsStoredOnceForAKnownHostfile) {
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    EXPECT_EQ(store->Attach("unknown.bin", "x"), AttachOutcome::UnknownHostfile);
    EXPECT_FALSE(std::filesystem::exists(files.File("unknown.bin")));
    EXPECT_EQ(store->ReadFile("C1300000000.000.bin"), std::nullopt);

    const std::string bytes("first\0\xFF", 7);
    EXPECT_EQ(store->Attach("C1300000000.000.bin", bytes), AttachOutcome::Attached);
    EXPECT_EQ(store->Attach("C1300000000.000.bin", "second"), AttachOutcome::AlreadyAttached);
    EXPECT_EQ(store->ReadFile("C1300000000.000.bin"), bytes);
    EXPECT_EQ(test::DirectoryNames(files.Path()), std::vector<std::string>{"C1300000000.000.bin"});
}

TEST_F(StoreTest, RemovalTakesTheRecordAndItsFileOnlyForTheOwner) {
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    ASSERT_EQ(store->Attach("C1300000000.000.bin", "data"), AttachOutcome::Attached);
    EXPECT_EQ(store->Remove("C1300000000.000.xml", "Ann", "wrong"), RemoveOutcome::NotOwner);
    EXPECT_EQ(store->Remove("C1300000000.000.xml", "ann", "pw"), RemoveOutcome::NotOwner);
    EXPECT_EQ(store->Count(), 1);
    EXPECT_TRUE(std::filesystem::exists(files.File("C1300000000.000.bin")));

    EXPECT_EQ(store->Remove("C1300000000.000.xml", "Ann", "pw"), RemoveOutcome::Removed);
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(*store->ListBody(), "");
    EXPECT_TRUE(test::DirectoryNames(files.Path()).empty());
    EXPECT_EQ(store->Remove("C1300000000.000.xml", "Ann", "pw"), RemoveOutcome::NotFound);

    // The hostfile is free again once its contribution has gone.
    EXPECT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    EXPECT_EQ(store->Attach("C1300000000.000.bin", "new"), AttachOutcome::Attached);
}

TEST(StoreOnDisk, KeepsEverythingAcrossAReopenAndClearsLeftoverWorkingFiles) {
    TemporaryDirectory directory;
    const std::string database = directory.File("zqc.sqlite3");
    const std::string files = directory.File("upload");
    std::filesystem::create_directory(files);
    std::string error;
    {
        auto store = ContributionStore::Open(database, files, error);
        ASSERT_TRUE(store) << error;
        ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
        ASSERT_EQ(store->Attach("C1300000000.000.bin", "data"), AttachOutcome::Attached);
        EXPECT_FALSE(store->IsSeeded());
        EXPECT_TRUE(store->MarkSeeded());
    }
    test::WriteBytes(files + "/.C1.bin.123.tmp", "half");
    auto store = ContributionStore::Open(database, files, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(*store->ListBody(), Joined(Record("1300000000")));
    EXPECT_EQ(store->ReadFile("C1300000000.000.bin"), "data");
    EXPECT_TRUE(store->IsSeeded());
    EXPECT_EQ(test::DirectoryNames(files), std::vector<std::string>{"C1300000000.000.bin"});
}

TEST(StoreOnDisk, ASavedContributionIsInEveryListTakenAfterTheSaveReturns) {
    TemporaryDirectory directory;
    std::string error;
    auto store = ContributionStore::Open(directory.File("db"), directory.Path(), error);
    ASSERT_TRUE(store) << error;
    std::atomic<bool> done{false};
    std::atomic<int> stale{0};
    // Readers keep the shared copy of the list busy meanwhile.
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!done) store->ListBody();
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 0; n < 40; ++n) {
                const ContributionRecord record = Record(std::to_string(1300000000 + w * 1000 + n));
                if (store->Save(record) != SaveOutcome::Created) ++stale;
                if (store->ListBody()->find(record[FieldXmlfile]) == std::string::npos) ++stale;
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(store->Count(), 160);
}

TEST(StoreOnDisk, AFailedFileWriteLeavesNoMarkAndNoFile) {
    TemporaryDirectory directory;
    std::string error;
    auto store = ContributionStore::Open(directory.File("db"), directory.File("missing-dir"), error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    EXPECT_EQ(store->Attach("C1300000000.000.bin", "data"), AttachOutcome::Failed);
    std::filesystem::create_directory(directory.File("missing-dir"));
    EXPECT_EQ(store->Attach("C1300000000.000.bin", "data"), AttachOutcome::Attached)
        << "the failed write did not mark the contribution";
}

TEST(StoreOnDisk, OpeningAnUnusableDatabaseGivesAMessage) {
    TemporaryDirectory directory;
    std::filesystem::create_directory(directory.File("db-is-a-directory"));
    std::string error;
    EXPECT_FALSE(ContributionStore::Open(directory.File("db-is-a-directory"), directory.Path(), error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zqc::server
