// The client's own save, upload, list and removal code against a running
// zqc-server: what the client sends is what the server stores and lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listing/selected_copy.h"
#include "platform/tests/file_temp_dir.h"
#include "protocol/list.h"
#include "protocol/remove.h"
#include "protocol/save.h"
#include "protocol/upload.h"
#include "server/tests/server_process.h"
#include "tests/support/scoped_environment.h"

namespace zqc {
namespace {

constexpr const char* Stamp = "1300000000";
// The last byte is not valid UTF-8 on its own, so a text conversion anywhere on the way would
// change the name.
constexpr const char* User = "Zo\xE9";
// Delimiters and a blank, so a value cut at the wrong place shows.
constexpr const char* Password = "pa&ss=w\xF6rd +1";

/// A new Graphics contribution as the editor holds it.
ContributionForm SortRoutine() {
    ContributionForm values;
    values.user = User;
    values.zqversion = "4.60";
    // The "<?" and "?>" marks here and in ldescription are not expected back: the list test looks
    // for the same text without them.
    values.sdescription = "Tri <?rapide?> \xE9l\xE9gant";
    values.ldescription = "Ligne 1\r\n<?zq\r\nDebug 100% & plus\r\n?>";
    values.link = "http://";
    values.file = "tri rapide.zq";
    values.tags = "tri, liste & pile";
    values.tagWindows = true;
    values.tagMac = true;
    return values;
}

/// Bytes of every value, a zero byte among them.
std::string Binary(std::size_t size) {
    std::string bytes(size, '\0');
    // 13 is odd, so i * 13 runs through all 256 values in each block of 256 bytes. Adding i / 256
    // shifts every block by one: byte 0 is 0 and byte 256 is 1, so neighbouring blocks differ and
    // a swapped or repeated one would show.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
    return bytes;
}

/// The working copy the main window makes of a listed record.
SelectedContribution Selection(const Contribution& record) {
    SelectedContribution selected;
    CopyToSelected(record, selected);
    return selected;
}

// GoogleTest builds a new fixture for each test, so each has its own server process, and the tests
// rely on the list starting empty. The process member is constructed before SetUp runs, which is
// why its port can be read there.
class ClientRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.host = "127.0.0.1";
        server.port = process.Port();
        CopyCategoryTable(library.categories);
    }

    /// Fills the working copy from values as the save does, checks it and sends it.
    SelectedContribution Save(const ContributionForm& values, EditorMode mode, const char* category,
                              const SelectedContribution& base = {}) {
        SelectedContribution selected = ContributionFromForm(values, mode, Stamp, category, base);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value; a failed
        // check is reported and the request is still sent.
        EXPECT_EQ(PrepareSave(selected), SaveFieldCheck::Complete);
        EXPECT_TRUE(SendSaveRequest(selected, Password, server).Accepted());
        return selected;
    }

    /// The listed records after a fresh load.
    const ContributionRecords& Load() {
        // The result refers to the library member itself, so what must outlast the next Load has
        // to be copied first, as the edit and removal tests do with Selection.
        EXPECT_EQ(LoadContributionList(library, server), ListLoadResult::Loaded) << process.Log();
        return library.Contributions;
    }

    /// The status and body of a GET of a stored file.
    test::HttpAnswer Fetch(const std::string& hostfile) {
        return test::SplitAnswer(test::Exchange(process.Port(), test::FileRequest(server.uploadPath + hostfile)));
    }

    test::ServerProcess process;
    ServerConfig server;
    ContributionLibrary library;
};

TEST_F(ClientRequestsTest, SavedContributionIsListedBackAsSent) {
    Save(SortRoutine(), EditorMode::New, "C013");

    const auto& records = Load();
    ASSERT_EQ(records.size(), 1u) << process.Log();
    const Contribution& record = records[0];
    // Both names are built on the stamp: "C", 1300000000, the subversion 000 and then the
    // extension.
    EXPECT_EQ(record.xmlfile, "C1300000000.000.xml");
    EXPECT_EQ(record.xmlsubv, "000");
    EXPECT_EQ(record.hostfile, "C1300000000.000.bin");
    EXPECT_EQ(record.file, "tri rapide.zq");
    EXPECT_EQ(record.date, 1300000000);
    EXPECT_EQ(record.contributor, User);
    EXPECT_EQ(record.zqversion, "4.60");
    EXPECT_EQ(record.sdescription, "Tri rapide \xE9l\xE9gant");
    // Only the marks are gone: "<?zq" comes back as "zq" and the closing "?>" leaves nothing,
    // while the line breaks, the percent sign and the ampersand survive the form encoding.
    EXPECT_EQ(record.ldescription, "Ligne 1\r\nzq\r\nDebug 100% & plus\r\n");
    EXPECT_EQ(record.category, "C013");
    EXPECT_EQ(record.categorylabel, "Graphics");
    EXPECT_EQ(record.tags, "tri, liste & pile");
    EXPECT_EQ(record.tagwindow, "1");
    EXPECT_EQ(record.taglinux, "0");
    EXPECT_EQ(record.tagmac, "1");
    EXPECT_EQ(record.zqpostlink, "");
    EXPECT_EQ(library.contributors, (Contributors{User}));
    EXPECT_EQ(library.CodeOnlyCount, 1);
}

TEST_F(ClientRequestsTest, LinkContributionKeepsTheWholeAddress) {
    ContributionForm link;
    link.user = User;
    link.zqversion = "4.51";
    link.sdescription = "Forum";
    // The query and the fragment hold "?", "&", "=" and "#", so an address sent without escaping
    // would come back cut short.
    link.link = "http://forum.example/view.php?a=1&b=2#top";
    const SelectedContribution selected = Save(link, EditorMode::New, "C901");
    // The form names no file, so the save must not lead on to an upload.
    EXPECT_FALSE(SaveStartsUpload(EditorMode::New, selected));

    const auto& records = Load();
    ASSERT_EQ(records.size(), 1u) << process.Log();
    EXPECT_EQ(records[0].zqpostlink, "http://forum.example/view.php?a=1&b=2#top");
    EXPECT_EQ(records[0].categorylabel, "Link");
}

TEST_F(ClientRequestsTest, UploadedFileIsServedBackByteForByte) {
    test::TemporaryDirectory home;
    test::TemporaryDirectory chosen;
    test::ScopedEnvironmentVariable homeVariable("HOME", home.Path());
    // With no value here the cache path falls back to .cache under HOME, which keeps the working
    // copy inside the temporary directory. The variables are declared after the directories, so
    // they are restored before the directories go.
    test::ScopedEnvironmentVariable cacheVariable("XDG_CACHE_HOME", std::nullopt);
    const std::string content = Binary(300'000);
    const std::string source = chosen.File("tri rapide.zq");
    test::WriteBytes(source, content);

    ContributionForm values = SortRoutine();
    values.filePath = source;
    // The save comes first because the upload goes by the hostfile name that it yields.
    const SelectedContribution selected = Save(values, EditorMode::New, "C013");
    ASSERT_TRUE(SaveStartsUpload(EditorMode::New, selected));
    const UploadJob job{values.filePath, UploadCopyPath(selected.hostfile), server};
    EXPECT_EQ(job.copyPath, home.Path() + "/.cache/zqc/C1300000000.000.bin");

    const UploadResult result = RunUpload(job);
    EXPECT_EQ(result.outcome, UploadOutcome::Sent);
    EXPECT_TRUE(result.Accepted()) << result.status;

    // The working copy must be gone after the upload, while the chosen file, compared at the end,
    // stays as it was.
    EXPECT_TRUE(test::DirectoryNames(home.Path() + "/.cache/zqc").empty());
    const test::HttpAnswer answer = Fetch(selected.hostfile);
    EXPECT_EQ(answer.status, 200) << answer.head << process.Log();
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not 300,000 raw
    // bytes.
    EXPECT_TRUE(answer.body == content) << "sizes " << answer.body.size() << " and " << content.size();
    EXPECT_EQ(test::ReadBytes(source), content);
}

TEST_F(ClientRequestsTest, OwnerEditReplacesTheContributionUnderTheSameName) {
    Save(SortRoutine(), EditorMode::New, "C013");
    ASSERT_EQ(Load().size(), 1u) << process.Log();
    // The editor's copy of the selection, taken when it opened.
    const SelectedContribution opened = Selection(library.Contributions[0]);
    // The listed record holds the date as a number and the working copy as text; both must give
    // the same stamp.
    EXPECT_EQ(opened.date, Stamp);

    ContributionForm changed = SortRoutine();
    changed.sdescription = "Tri fusion";
    changed.tags = "tri";
    changed.tagLinux = true;
    // Saved a second later: an edit must not take a new stamp.
    SelectedContribution edited = ContributionFromForm(changed, EditorMode::Edit, "1300000001", "C020", opened);
    // Done step by step because the Save helper passes the fixed Stamp and could not show that a
    // later one is ignored.
    ASSERT_EQ(PrepareSave(edited), SaveFieldCheck::Complete);
    ASSERT_TRUE(SendSaveRequest(edited, Password, server).Accepted());

    const auto& records = Load();
    // Still one record: the edit kept the xmlfile, hostfile and date taken from opened, so it
    // replaced the row and did not add a second.
    ASSERT_EQ(records.size(), 1u) << process.Log();
    EXPECT_EQ(records[0].xmlfile, "C1300000000.000.xml");
    EXPECT_EQ(records[0].hostfile, "C1300000000.000.bin");
    EXPECT_EQ(records[0].date, 1300000000);
    EXPECT_EQ(records[0].sdescription, "Tri fusion");
    EXPECT_EQ(records[0].tags, "tri");
    EXPECT_EQ(records[0].taglinux, "1");
    EXPECT_EQ(records[0].categorylabel, "Math");
}

// The wrong password is the right one up to its "=", so a server that had cut the stored value
// there would accept it and fail this test.
TEST_F(ClientRequestsTest, RemovalNeedsTheOwnersPassword) {
    test::TemporaryDirectory home;
    test::ScopedEnvironmentVariable homeVariable("HOME", home.Path());
    const std::string source = home.File("tri rapide.zq");
    test::WriteBytes(source, "Debug 1\r\n");
    const SelectedContribution saved = Save(SortRoutine(), EditorMode::New, "C013");
    // A file is stored as well, so that the test can tell whether both the record and its file
    // stay after the refusal and go after the removal.
    ASSERT_EQ(RunUpload({source, UploadCopyPath(saved.hostfile), server}).outcome, UploadOutcome::Sent);
    ASSERT_EQ(Load().size(), 1u) << process.Log();
    const SelectedContribution selected = Selection(library.Contributions[0]);

    // The server's refusal reaches the client.
    EXPECT_EQ(SendRemoveRequest(selected, User, "pa&ss", server).status, 403);
    EXPECT_EQ(Load().size(), 1u) << "removed with a wrong password";
    EXPECT_EQ(Fetch(selected.hostfile).body, "Debug 1\r\n");

    EXPECT_TRUE(SendRemoveRequest(selected, User, Password, server).Accepted());
    EXPECT_TRUE(Load().empty()) << process.Log();
    // Any status but 200 will do; the test asks only that the file is no longer served.
    EXPECT_NE(Fetch(selected.hostfile).status, 200);
}

}  // namespace
}  // namespace zqc
