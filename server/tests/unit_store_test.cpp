/*
 * Tests ContributionStore, which keeps records in an SQLite database and uploaded files in a
 * directory, and has to keep the two in step. A contribution goes in through Save, gets its file
 * through Attach under the hostfile the record names, is read back through ListBody and ReadFile,
 * and leaves through Remove. Save has to come first, because Attach refuses a hostfile that no
 * record names. Rules that need no restart run on an in-memory database; reopening, damage, crash
 * leftovers and migration use a database on disk.
 */
#include "server/contribution_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/tests/file_temp_dir.h"
#include "protocol/list.h"
#include "server/request_handler.h"
#include "server/tests/damaged_file.h"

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
    // E9, 80 and FF do not form valid UTF-8 here, so a store that treated fields as text and
    // converted them would change these bytes.
    record[FieldSdescription] = "Caf\xE9 \x80\xFF";
    record[FieldLdescription] = "one\r\ntwo";
    record[FieldCategory] = "C013";
    return record;
}

// Builds the expected list text without the store's help. Separators stand between fields and not
// after the last one, while the record separator closes every record, so the list of several
// records is simply their texts one after another.
std::string Joined(const ContributionRecord& record) {
    std::string text;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i != 0) text += FieldSeparator;
        text += record[i];
    }
    return text + RecordSeparator;
}

// Gives each test an empty store with its database in memory and its files in a real temporary
// directory, so that the tests can look at what lies on disk.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = ContributionStore::Open(":memory:", files.Path(), error);
        ASSERT_TRUE(store) << error;
    }
    TemporaryDirectory files;
    // Declared after files so that it is destroyed first, while the directory still exists.
    std::unique_ptr<ContributionStore> store;
};

// The record with the later date is saved first and must be listed first: the order is that of the
// saves, not of the dates.
TEST_F(StoreTest, ListsEveryFieldBytesAsGivenInCreationOrder) {
    // An empty library is an empty text. A null pointer would mean that the list could not be
    // read, so the two must stay apart.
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

    // Each of the two attempts gets one half of the ownership wrong: Bob has the right password,
    // and Ann has hers in the wrong letter case.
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
    // The record has an xmlfile of its own, so this is a new contribution and not an edit; only
    // the hostfile clashes.
    other[FieldHostfile] = "C1300000000.000.bin";
    EXPECT_EQ(store->Save(other), SaveOutcome::HostfileTaken);

    // Renaming the hostfile is fine until its file is stored.
    ContributionRecord renamed = Record("1300000000");
    renamed[FieldHostfile] = "renamed.bin";
    EXPECT_EQ(store->Save(renamed), SaveOutcome::Updated);
    ASSERT_EQ(store->Attach("renamed.bin", "data"), AttachOutcome::Attached);
    // The stored file lies under the name renamed.bin, so from now on the record has to keep that
    // name or it would lose its file.
    renamed[FieldHostfile] = "again.bin";
    EXPECT_EQ(store->Save(renamed), SaveOutcome::HostfileLocked);
    EXPECT_EQ(store->ReadFile("renamed.bin"), "data");
}

TEST_F(StoreTest, AFileIsStoredOnceForAKnownHostfile) {
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    EXPECT_EQ(store->Attach("unknown.bin", "x"), AttachOutcome::UnknownHostfile);
    // The refusal has to leave no file behind, since no record would ever lead to it.
    EXPECT_FALSE(std::filesystem::exists(files.File("unknown.bin")));
    // The hostfile is known but nothing has been uploaded, which reads as no value rather than as
    // an empty file.
    EXPECT_EQ(store->ReadFile("C1300000000.000.bin"), std::nullopt);

    // The length is given because the text holds a zero byte: five letters, the zero and FF make
    // 7. Without it the string would end after "first", and the test would not show that binary
    // data survives.
    const std::string bytes("first\0\xFF", 7);
    EXPECT_EQ(store->Attach("C1300000000.000.bin", bytes), AttachOutcome::Attached);
    // The first upload stays, even though the second comes under the right name; the bytes read
    // below are still those of the first.
    EXPECT_EQ(store->Attach("C1300000000.000.bin", "second"), AttachOutcome::AlreadyAttached);
    EXPECT_EQ(store->ReadFile("C1300000000.000.bin"), bytes);
    // Exactly one name in the directory also means that no working file was left behind.
    EXPECT_EQ(test::DirectoryNames(files.Path()), std::vector<std::string>{"C1300000000.000.bin"});
}

TEST_F(StoreTest, RemovalTakesTheRecordAndItsFileOnlyForTheOwner) {
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    ASSERT_EQ(store->Attach("C1300000000.000.bin", "data"), AttachOutcome::Attached);
    EXPECT_EQ(store->Remove("C1300000000.000.xml", "Ann", "wrong"), RemoveOutcome::NotOwner);
    // The contributor's name is compared with its letter case, so "ann" is not "Ann".
    EXPECT_EQ(store->Remove("C1300000000.000.xml", "ann", "pw"), RemoveOutcome::NotOwner);
    EXPECT_EQ(store->Count(), 1);
    EXPECT_TRUE(std::filesystem::exists(files.File("C1300000000.000.bin")));

    EXPECT_EQ(store->Remove("C1300000000.000.xml", "Ann", "pw"), RemoveOutcome::Removed);
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(*store->ListBody(), "");
    // The store gives the size of its list separately from the text, so a removal has to bring
    // that figure down too, here to 0.
    EXPECT_EQ(store->ListBytes(), 0u);
    EXPECT_TRUE(test::DirectoryNames(files.Path()).empty());
    // With the record gone there is no owner left to compare with, so the answer is NotFound even
    // for the right password.
    EXPECT_EQ(store->Remove("C1300000000.000.xml", "Ann", "pw"), RemoveOutcome::NotFound);

    // The hostfile is free again once its contribution has gone.
    EXPECT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    EXPECT_EQ(store->Attach("C1300000000.000.bin", "new"), AttachOutcome::Attached);
}

// A database and a file directory of their own, opened as zqc-server does.
class StoreFiles : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(files); }
    // On failure this records the message and returns null, so callers check the pointer before
    // they use it.
    std::unique_ptr<ContributionStore> OpenStore() {
        std::string error;
        auto store = ContributionStore::Open(database, files, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    // Has to stay the first member: database and files are built from it, and members are
    // initialized in the order of their declaration.
    TemporaryDirectory directory;
    const std::string database = directory.File("zqc.sqlite3");
    const std::string files = directory.File("upload");
};

TEST_F(StoreFiles, KeepsEverythingAcrossAReopenAndClearsLeftoverWorkingFiles) {
    {
        // The store lives only in this block. Its end closes the database, so whatever the second
        // store finds must have come from the disk.
        auto store = OpenStore();
        ASSERT_TRUE(store);
        ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
        ASSERT_EQ(store->Attach("C1300000000.000.bin", "data"), AttachOutcome::Attached);
        // The mark is off in a new database and must still be on after the reopen; without that
        // the sample library could be loaded a second time.
        EXPECT_FALSE(store->IsSeeded());
        EXPECT_TRUE(store->MarkSeeded());
    }
    // Such a name, with a leading dot and .tmp at the end, is a working file that was never
    // finished. The next open deletes it, as the directory check at the end shows.
    test::WriteBytes(files + "/.C1.bin.123.tmp", "half");
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(*store->ListBody(), Joined(Record("1300000000")));
    EXPECT_EQ(store->ListBytes(), store->ListBody()->size()) << "the list's size is counted again at the open";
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
    // Counts failed saves as well as lists that lack the new record, so 0 at the end rules out
    // both.
    std::atomic<int> stale{0};
    // Readers keep the shared copy of the list busy meanwhile.
    std::vector<std::thread> readers;
    // The readers run until done is set, so that reads overlap the saves for as long as the
    // writers work.
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!done) store->ListBody();
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 0; n < 40; ++n) {
                // Each writer has its own range of a thousand stamps: writer 2 uses 1300002000 to
                // 1300002039. No two saves meet on one name, so every one must answer Created.
                const ContributionRecord record = Record(std::to_string(1300000000 + w * 1000 + n));
                if (store->Save(record) != SaveOutcome::Created) ++stale;
                // Save has returned, so a list taken now must hold the record, even if another
                // thread was building the shared list while the save went on.
                if (store->ListBody()->find(record[FieldXmlfile]) == std::string::npos) ++stale;
            }
        });
    }
    // The order matters: done may only be set after the last writer has finished, and it must be
    // set before the readers are joined, because they do not stop without it.
    for (std::thread& writer : writers) writer.join();
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(stale, 0);
    // 4 writers times 40 records.
    EXPECT_EQ(store->Count(), 160);
}

TEST(StoreOnDisk, AFailedFileWriteLeavesNoMarkAndNoFile) {
    TemporaryDirectory directory;
    std::string error;
    // The file directory does not exist, and the open succeeds all the same. The trouble shows
    // only when a file has to be written.
    auto store = ContributionStore::Open(directory.File("db"), directory.File("missing-dir"), error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    EXPECT_EQ(store->Attach("C1300000000.000.bin", "data"), AttachOutcome::Failed);
    // With the directory in place the same upload must go through. Had the failed one left its
    // mark in the record, the answer would be AlreadyAttached and the file could not be delivered
    // any more.
    std::filesystem::create_directory(directory.File("missing-dir"));
    EXPECT_EQ(store->Attach("C1300000000.000.bin", "data"), AttachOutcome::Attached)
        << "the failed write did not mark the contribution";
}

TEST(StoreOnDisk, OpeningAnUnusableDatabaseGivesAMessage) {
    TemporaryDirectory directory;
    // A directory in the database's place is something SQLite cannot open as a file.
    std::filesystem::create_directory(directory.File("db-is-a-directory"));
    std::string error;
    EXPECT_FALSE(ContributionStore::Open(directory.File("db-is-a-directory"), directory.Path(), error));
    EXPECT_FALSE(error.empty());
}

// Adds a filled database to StoreFiles. The store that wrote it is closed before the test begins,
// so a test chooses whether the damage comes before an open or under a running store.
class DamagedDatabase : public StoreFiles {
protected:
    // 300 contributions, all in the database file (none in its log) once
    // the store that wrote them is closed.
    void SetUp() override {
        // Has to run first: it creates the upload directory that the store is opened with.
        StoreFiles::SetUp();
        auto store = OpenStore();
        ASSERT_TRUE(store);
        for (int i = 0; i < 300; ++i) {
            ContributionRecord record = Record(std::to_string(1300000000 + i));
            // 900 bytes in each of 300 records make at least 270000 bytes, so the table spreads
            // over many database pages. The letter goes from a to z and starts again at record 26.
            record[FieldLdescription] = std::string(900, static_cast<char>('a' + i % 26));
            ASSERT_EQ(store->Save(record), SaveOutcome::Created);
        }
    }
};

TEST_F(DamagedDatabase, IsRefusedAtOpenWithSQLitesFinding) {
    test::DamageFileTail(database, 0.6);
    std::string error;
    EXPECT_FALSE(ContributionStore::Open(database, files, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;

    // A file of nothing but x lacks the header SQLite looks for, which gives another message than
    // damage inside a real database.
    test::WriteBytes(database, std::string(8192, 'x'));
    // Emptied so that the message checked next can only come from the second open.
    error.clear();
    EXPECT_FALSE(ContributionStore::Open(database, files, error));
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;
}

TEST_F(DamagedDatabase, AListCutByADamageIsAFailureNeverAShorterLibrary) {
    // Opened while the file is still whole, because an open after the damage would be refused, as
    // the test above shows.
    auto store = OpenStore();
    ASSERT_TRUE(store);
    std::vector<std::string> failures;
    store->SetFailureLog([&](const std::string& message) { failures.push_back(message); });
    // Damaged under the running store, after its check at open.
    test::DamageFileTail(database, 0.6);
    RequestHandler handler(*store, 100);
    // Asked twice, because a first read that failed halfway must not leave a partial list behind
    // for the second to serve.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(store->ListBody(), nullptr) << "attempt " << attempt << ": a partial list";
        // The handler must turn the null list into status 500. A shorter list with a success
        // status would look to a client as if contributions had been removed.
        const HttpResponse answer = handler.Handle({"POST", std::string(ListPath), "", ""});
        EXPECT_EQ(answer.status, 500);
    }
    ASSERT_FALSE(failures.empty());
    // "malformed" comes from SQLite's own message for a damaged database, so the cause reaches the
    // log and not only the fact of a failure.
    EXPECT_NE(failures.front().find("malformed"), std::string::npos) << failures.front();
}

// The state of the file directory after a change was cut off at some step,
// and what the next open makes of it.
TEST_F(StoreFiles, TheOpenPutsTheFilesBackInLineWithTheRecords) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        for (const char* stamp : {"1300000001", "1300000002", "1300000003"}) {
            ASSERT_EQ(store->Save(Record(stamp)), SaveOutcome::Created);
        }
        // Contributions 1 and 2 get a file and 3 does not. The records therefore mark a file for
        // the first two only, and the next open compares the directory with those marks.
        ASSERT_EQ(store->Attach("C1300000001.000.bin", "kept"), AttachOutcome::Attached);
        ASSERT_EQ(store->Attach("C1300000002.000.bin", "moved aside"), AttachOutcome::Attached);
    }
    // A removal that moved the file aside and died before its commit.
    std::filesystem::rename(files + "/C1300000002.000.bin", files + "/.C1300000002.000.bin.removed");
    // A removal that committed and died before deleting the aside file.
    test::WriteBytes(files + "/.C1300000009.000.bin.removed", "record gone");
    // An upload renamed into place whose mark never committed.
    test::WriteBytes(files + "/C1300000003.000.bin", "never committed");
    // An upload that died while writing its working file.
    test::WriteBytes(files + "/.C1300000003.000.bin.upload", "half");
    // A file that no record names was not written by the store: it stays.
    test::WriteBytes(files + "/stray.bin", "stray");

    auto store = OpenStore();
    ASSERT_TRUE(store);
    // Of six names three are left. The file of contribution 2 is back under its own name, because
    // its record still stands. The one of 3 is deleted, because its record names it but has no
    // mark, while stray.bin, which no record names, stays.
    EXPECT_EQ(test::DirectoryNames(files),
              (std::vector<std::string>{"C1300000001.000.bin", "C1300000002.000.bin", "stray.bin"}));
    EXPECT_EQ(store->ReadFile("C1300000001.000.bin"), "kept");
    EXPECT_EQ(store->ReadFile("C1300000002.000.bin"), "moved aside");
    EXPECT_EQ(store->ReadFile("C1300000003.000.bin"), std::nullopt);
    // Each contribution is whole again: the removal and the upload go through.
    EXPECT_EQ(store->Remove("C1300000002.000.xml", "Ann", "pw"), RemoveOutcome::Removed);
    EXPECT_EQ(store->Attach("C1300000003.000.bin", "again"), AttachOutcome::Attached);
    EXPECT_EQ(test::DirectoryNames(files),
              (std::vector<std::string>{"C1300000001.000.bin", "C1300000003.000.bin", "stray.bin"}));
}

TEST(StoreOnDisk, TheDatabaseAndTheStoredFilesAreTheOwnersOnly) {
    TemporaryDirectory directory;
    const std::string database = directory.File("zqc.sqlite3");
    // Under this mask a file created with the usual mode 0666 becomes 0644, readable by everybody.
    // The modes checked below must therefore come from the store itself.
    const mode_t old = ::umask(022);
    std::string error;
    auto store = ContributionStore::Open(database, directory.Path(), error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    ASSERT_EQ(store->Attach("C1300000000.000.bin", "secret"), AttachOutcome::Attached);
    ::umask(old);
    namespace fs = std::filesystem;
    // The -wal file is SQLite's write-ahead log. It holds newly written records, passwords
    // included, so it needs the same mode as the database. The store is still open here, as SQLite
    // normally deletes the log when the last connection closes.
    for (const std::string& path : {database, database + "-wal", directory.File("C1300000000.000.bin")}) {
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write) << path;
    }
}

TEST_F(StoreTest, HostfilesDifferingOnlyInLetterCaseAreOneName) {
    ASSERT_EQ(store->Save(Record("1300000000")), SaveOutcome::Created);
    struct Case {
        const char* hostfile;
        SaveOutcome outcome;
    };
    // The third name differs in a letter, not only in case, and so is free. The two refused saves
    // leave nothing behind, which is why the same stamp still counts as Created in the third
    // round.
    for (const Case& c : {Case{"c1300000000.000.bin", SaveOutcome::HostfileTaken},
                          Case{"C1300000000.000.BIN", SaveOutcome::HostfileTaken},
                          Case{"C1300000000.000.bim", SaveOutcome::Created}}) {
        ContributionRecord other = Record("1300000001");
        other[FieldHostfile] = c.hostfile;
        EXPECT_EQ(store->Save(other), c.outcome) << c.hostfile;
    }
    // Its own contribution may change the case while no file is stored.
    ContributionRecord own = Record("1300000000");
    own[FieldHostfile] = "C1300000000.000.BIN";
    EXPECT_EQ(store->Save(own), SaveOutcome::Updated);
    // The record now says .BIN, so .bin finds nothing: letter case is ignored when names are
    // checked for a clash, but not when an upload looks for its record.
    EXPECT_EQ(store->Attach("C1300000000.000.bin", "x"), AttachOutcome::UnknownHostfile)
        << "an upload names the hostfile exactly";
}

TEST_F(StoreTest, OnlyTheCreatorUploadsAndOnlyWithinTheWindow) {
    // The time is handed to the store with each call instead of being read from a clock, so the
    // test can step to the exact second.
    const std::int64_t created = 1'700'000'000;
    struct Case {
        const char* name;
        std::string address;
        std::int64_t after;
        AttachOutcome outcome;
    };
    // The window is 600 seconds and its last second belongs to it: an upload 600 after the create
    // is accepted, one at 601 is not. Addresses are compared as whole texts, so neither a common
    // beginning nor the IPv6 form of the same host will do.
    const Case cases[] = {
        {"another address", "192.0.2.8", 10, AttachOutcome::NotCreator},
        {"an address that only begins alike", "192.0.2.70", 10, AttachOutcome::NotCreator},
        {"the same host as IPv6", "::ffff:192.0.2.7", 10, AttachOutcome::NotCreator},
        {"after the window", "192.0.2.7", 601, AttachOutcome::WindowClosed},
        {"at the window's end", "192.0.2.7", 600, AttachOutcome::Attached},
    };
    // The rows use the stamps 1300000000 to 1300000004 in turn. The steps after the loop pick
    // their contributions by these numbers, so adding or moving a row changes what they work on.
    int stamp = 1300000000;
    for (const Case& c : cases) {
        const ContributionRecord record = Record(std::to_string(stamp++));
        ASSERT_EQ(store->Save(record, {"192.0.2.7", created}), SaveOutcome::Created);
        EXPECT_EQ(store->Attach(record[FieldHostfile], "data", Uploader{c.address, created + c.after, 600}), c.outcome)
            << c.name;
    }
    // The owner's edit of a contribution whose file never came opens its
    // window again, for the address it came from.
    ContributionRecord edited = Record("1300000003");
    edited[FieldSdescription] = "edited";
    ASSERT_EQ(store->Save(edited, {"192.0.2.8", created + 5000}), SaveOutcome::Updated);
    EXPECT_EQ(store->Attach(edited[FieldHostfile], "data", Uploader{"192.0.2.7", created + 5001, 600}),
              AttachOutcome::NotCreator);
    EXPECT_EQ(store->Attach(edited[FieldHostfile], "data", Uploader{"192.0.2.8", created + 5001, 600}),
              AttachOutcome::Attached);
    // An edit of one that has its file keeps the creator and the time of the create.
    ContributionRecord withFile = Record("1300000004");
    withFile[FieldSdescription] = "edited";
    ASSERT_EQ(store->Save(withFile, {"192.0.2.8", created + 5000}), SaveOutcome::Updated);
    // The answer is AlreadyAttached although the address differs from the creator's: a stored file
    // cannot be replaced, whoever asks.
    EXPECT_EQ(store->Attach(withFile[FieldHostfile], "data", Uploader{"192.0.2.8", created + 5001, 600}),
              AttachOutcome::AlreadyAttached);
    // An edit without an address (the sample library's loading) opens nothing.
    ContributionRecord quiet = Record("1300000001");
    quiet[FieldSdescription] = "edited";
    ASSERT_EQ(store->Save(quiet, {"", created + 5000}), SaveOutcome::Updated);
    // The creating address is still the right one, otherwise the answer would be NotCreator. The
    // time still counts from the create, though, so 5001 seconds are far over the 600.
    EXPECT_EQ(store->Attach(quiet[FieldHostfile], "data", Uploader{"192.0.2.7", created + 5001, 600}),
              AttachOutcome::WindowClosed);
    // A contribution saved without a creator (the sample library) takes no upload.
    ASSERT_EQ(store->Save(Record("1400000000")), SaveOutcome::Created);
    // An empty address must not match the empty creator of such a record, or anybody without a
    // known address could supply its file.
    EXPECT_EQ(store->Attach("C1400000000.000.bin", "data", Uploader{"", 10, 600}), AttachOutcome::WindowClosed);
}

TEST_F(StoreTest, ALibraryAtItsLimitTakesEditsButNoNewContribution) {
    // The last value is the most contributions the library may hold at the time of this save.
    const Creation limited{"192.0.2.7", 1'700'000'000, 2};
    ASSERT_EQ(store->Save(Record("1300000000"), limited), SaveOutcome::Created);
    ASSERT_EQ(store->Save(Record("1300000001"), limited), SaveOutcome::Created);
    EXPECT_EQ(store->Save(Record("1300000002"), limited), SaveOutcome::LibraryFull);
    ContributionRecord edit = Record("1300000001");
    edit[FieldSdescription] = "edited";
    // An edit adds no record, so the limit does not apply to it even with both places taken.
    EXPECT_EQ(store->Save(edit, limited), SaveOutcome::Updated);
    // The limit looks at what is there now, not at how many were ever created: one removal makes
    // room for the stamp that was refused before.
    ASSERT_EQ(store->Remove("C1300000000.000.xml", "Ann", "pw"), RemoveOutcome::Removed);
    EXPECT_EQ(store->Save(Record("1300000002"), limited), SaveOutcome::Created);
    EXPECT_EQ(store->Count(), 2);
}

TEST(StoreOnDisk, ADatabaseOfTheEarlierLayoutIsMigrated) {
    TemporaryDirectory directory;
    const std::string database = directory.File("zqc.sqlite3");
    {
        // The table as earlier versions made it, with one contribution waiting
        // for its file.
        Database old;
        std::string error;
        ASSERT_TRUE(old.Open(database, error)) << error;
        std::string columns;
        std::string values;
        // The columns are taken from RecordKeys, one for each field of a record. x'78' is SQL for
        // a blob of the single byte x, which satisfies NOT NULL.
        for (const std::string_view key : RecordKeys) {
            columns += std::string(key) + " BLOB NOT NULL, ";
            values += "x'78', ";
        }
        // This layout ends with has_file and has no place for a creator or a time, which the store
        // needs for its upload window.
        ASSERT_TRUE(old.Execute("CREATE TABLE contributions (id INTEGER PRIMARY KEY, " + columns +
                                "has_file INTEGER NOT NULL DEFAULT 0)"));
        ASSERT_TRUE(old.Execute("CREATE TABLE meta (key BLOB PRIMARY KEY, value BLOB NOT NULL)"));
        // The statements are declared after the database and so are destroyed before it, as SQLite
        // wants them finalized before the connection closes. The block's end then frees the file
        // for the store.
        Statement insert = old.Prepare("INSERT INTO contributions VALUES (1, " + values + "0)");
        ASSERT_EQ(insert.Step(), SQLITE_DONE);
        // The casts matter because SQLite does not treat a text and a blob with the same bytes as
        // equal, and the store would not find the row by its name.
        Statement name = old.Prepare("UPDATE contributions SET xmlfile = CAST('C1.xml' AS BLOB), hostfile = CAST('C1.bin' AS BLOB)");
        ASSERT_EQ(name.Step(), SQLITE_DONE);
    }
    std::string error;
    auto store = ContributionStore::Open(database, directory.Path(), error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->Count(), 1);
    // A migrated row has no creator, so it takes no upload, not even from an equally empty
    // address.
    EXPECT_EQ(store->Attach("C1.bin", "late", Uploader{"", 1'700'000'000, 600}), AttachOutcome::WindowClosed);
    ContributionRecord record = Record("1300000000");
    EXPECT_EQ(store->Save(record, {"192.0.2.7", 1'700'000'000}), SaveOutcome::Created);
    EXPECT_EQ(store->Attach(record[FieldHostfile], "new", Uploader{"192.0.2.7", 1'700'000'010, 600}),
              AttachOutcome::Attached);
    record[FieldHostfile] = "c1.BIN";
    // A new xmlfile makes this a create and not an edit of the record saved above, so the clash of
    // c1.BIN with the old row's C1.bin is what decides.
    record[FieldXmlfile] = "C2.xml";
    EXPECT_EQ(store->Save(record), SaveOutcome::HostfileTaken) << "the old rows are in the folded index";
}

}  // namespace
}  // namespace zqc::server
