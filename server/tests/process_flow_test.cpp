// The endpoints of a running zqc-server, spoken to in the client's own bytes.

#include <gtest/gtest.h>

#include <filesystem>

#include "protocol/list.h"
#include "server/tests/server_process.h"

namespace zqc::test {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// GoogleTest builds a new fixture for each test, so each one talks to its own server process. The
// checks for an empty list and the reuse of stamp 1300000000 rest on that server starting without
// contributions.
class ServerFlow : public ::testing::Test {
protected:
    HttpAnswer Send(const std::string& request) { return SplitAnswer(Exchange(server.Port(), request)); }
    HttpAnswer Create(const Fields& fields) { return Send(CreateRequest(fields)); }
    // Drops the status, so a list request that fails shows up only as a body that does not match.
    std::string ListBody() { return Send(ListRequest()).body; }
    // Looks at the directory itself and not at an answer, so it also catches files that no request
    // would serve.
    std::vector<std::string> StoredFiles() { return DirectoryNames(server.FileDirectory()); }

    ServerProcess server;
};

TEST_F(ServerFlow, ACreatedContributionIsListedWithItsBytesExactly) {
    // The literal is split after \xE9 because a hex escape takes every hex digit that follows:
    // "\xE9d" would be read as one escape too big for a char. "\xE8t" needs no split, since t is
    // no hex digit.
    const Fields first = SampleFields("1300000000", "Fr\xE9" "d\xE9ric", "s3cr\xE8t");
    // The second record has the older stamp, an empty file field and a link holding & and =, the
    // characters that also separate fields in a request.
    const Fields second = SampleFields("1200000000", "Ann", "pw", {{"category", "C901"}, {"file", ""},
                                                                  {"zqpostlink", "http://x.example/?a=1&b=2"}});
    EXPECT_EQ(Create(first).status, 201);
    EXPECT_EQ(Create(second).status, 201);

    const HttpAnswer list = Send(ListRequest());
    EXPECT_EQ(list.status, 200);
    EXPECT_TRUE(list.head.starts_with("HTTP/1.0 200")) << list.head;
    EXPECT_EQ(list.Header("Content-Type"), "text/plain; charset=iso-8859-1");
    EXPECT_EQ(list.Header("Content-Length"), std::to_string(list.body.size()));
    // The records come in the order they were created, not by stamp: 1300000000 stands before
    // 1200000000. The client sorts them itself, as the next test checks.
    EXPECT_EQ(list.body, ListRecord(first) + ListRecord(second));
}

TEST_F(ServerFlow, TheClientsListCodeReadsTheServersAnswer) {
    // A second process beside the fixture's, since only a seeded server has the many contributions
    // that the counts below need.
    ServerProcess seeded(ServerStart().Seeded());
    ASSERT_EQ(SplitAnswer(Exchange(seeded.Port(), CreateRequest(SampleFields("1300000000", "Ann", "pw")))).status,
              201);
    ContributionLibrary library;
    CopyCategoryTable(library.categories);
    ServerConfig config;
    config.host = "127.0.0.1";
    config.port = seeded.Port();
    ASSERT_EQ(LoadContributionList(library, config), ListLoadResult::Loaded);
    // An ASSERT, because front() on an empty list just below would be undefined behaviour.
    ASSERT_GE(library.ContributionCount(), 50);
    // Sorted oldest first, the first record free of the answer's header.
    EXPECT_TRUE(library.Contributions.front().xmlfile.starts_with("C1")) << library.Contributions.front().xmlfile;
    // The names compare as text, which agrees with time as long as the stamps have equally many
    // digits: C1200000000 sorts before C1300000000. Equal neighbours are allowed.
    for (std::size_t i = 1; i < library.Contributions.size(); ++i) {
        EXPECT_LE(library.Contributions[i - 1].hostfile, library.Contributions[i].hostfile);
    }
    const auto added = std::find_if(library.Contributions.begin(), library.Contributions.end(),
                                    [](const Contribution& c) { return c.xmlfile == "C1300000000.000.xml"; });
    // Must stop the test here: the lines below dereference the iterator, which is not allowed for
    // end().
    ASSERT_NE(added, library.Contributions.end());
    EXPECT_EQ(added->date, 1300000000);
    EXPECT_EQ(added->sdescription, "Horloge analogique \xE9l\xE9gante");
    // The line break, ampersand, percent sign, quotes and plus all have a meaning in an encoded
    // request. Decoding one of them twice or not at all would change this text.
    EXPECT_EQ(added->ldescription, "Dessine une horloge.\r\nDeux lignes & 100% \"cod\xE9\" + plus");
    EXPECT_EQ(added->categorylabel, "Date & Time");
    EXPECT_GT(library.CodeOnlyCount, 10);
    EXPECT_GE(library.contributors.size(), 5u);
}

TEST_F(ServerFlow, OnlyTheOwnerUpdates) {
    ASSERT_EQ(Create(SampleFields("1300000000", "Ann", "pw")).status, 201);
    // The same stamp gives the same contribution, and name and password match, so this replaces
    // the record and answers 200 where a new one answers 201.
    const Fields edit = SampleFields("1300000000", "Ann", "pw", {{"sdescription", "Edited"}});
    EXPECT_EQ(Create(edit).status, 200);
    EXPECT_EQ(ListBody(), ListRecord(edit));

    // Each entry differs from the owner in one thing: another name, the password in capitals, the
    // name in small letters. Both name and password are therefore compared with regard to case.
    const Fields refused[] = {
        SampleFields("1300000000", "Bob", "pw", {{"sdescription", "Taken over"}}),
        SampleFields("1300000000", "Ann", "PW", {{"sdescription", "Taken over"}}),
        SampleFields("1300000000", "ann", "pw", {{"sdescription", "Taken over"}}),
    };
    for (const Fields& fields : refused) EXPECT_EQ(Create(fields).status, 403);
    // Without name and password the request itself is refused with 400, before it comes to a
    // question of ownership, which would give 403.
    EXPECT_EQ(Create(SampleFields("1300000000", "", "")).status, 400);
    EXPECT_EQ(ListBody(), ListRecord(edit));
}

TEST_F(ServerFlow, AnUploadedFileIsServedBackByteForByte) {
    ASSERT_EQ(Create(SampleFields("1300000000", "Ann", "pw")).status, 201);
    std::string content;
    // The cast keeps the value modulo 256, and as 7 is odd the bytes run through all 256 values
    // before they repeat. So NUL, CR and LF are among them, and 70000 bytes is more than 64 KiB.
    for (int i = 0; i < 70000; ++i) content += static_cast<char>(i * 7);
    // The client sends the whole local path. Only the part after the last separator becomes the
    // stored name, so the non-ASCII byte in the directory does no harm.
    EXPECT_EQ(Send(UploadRequest("C:\\Users\\Zo\xEB\\C1300000000.000.bin", content)).status, 201);

    const HttpAnswer fetched = Send(FileRequest("/zqc/upload/C1300000000.000.bin"));
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.Header("Content-Length"), std::to_string(content.size()));
    EXPECT_EQ(fetched.body, content);
    const HttpAnswer old = Send("GET /zqc/upload/C1300000000.000.bin HTTP/1.0\r\n\r\n");
    EXPECT_EQ(old.status, 200);
    EXPECT_EQ(old.Header("Content-Length"), std::to_string(content.size()));
    EXPECT_EQ(old.body, content);
    // Exactly one name: the upload leaves no partial or temporary file beside the finished one.
    EXPECT_EQ(StoredFiles(), std::vector<std::string>{"C1300000000.000.bin"});
}

TEST_F(ServerFlow, AnUploadNeedsAContributionThatWaitsForItsFile) {
    ASSERT_EQ(Create(SampleFields("1300000000", "Ann", "pw")).status, 201);
    EXPECT_EQ(Send(UploadRequest("C:\\t\\C1999999999.000.bin", "stray")).status, 403);
    EXPECT_TRUE(StoredFiles().empty());

    ASSERT_EQ(Send(UploadRequest("C:\\t\\C1300000000.000.bin", "first")).status, 201);
    // The name is also cut at forward slashes. It now belongs to a contribution that has its file,
    // so the upload is refused and the first bytes stay.
    EXPECT_EQ(Send(UploadRequest("/home/t/C1300000000.000.bin", "second")).status, 403);
    EXPECT_EQ(Send(FileRequest("/zqc/upload/C1300000000.000.bin")).body, "first");
}

TEST_F(ServerFlow, AnOversizedUploadIsRefusedAndLeavesNothing) {
    ASSERT_EQ(Create(SampleFields("1300000000", "Ann", "pw")).status, 201);
    // One byte above 1 MiB, 1048577 in all. The last upload of this test drops one character with
    // substr(1) and so has exactly 1048576; it also shows that the refusals left the contribution
    // still waiting for its file.
    const std::string big((std::size_t{1} << 20) + 1, 'x');
    EXPECT_EQ(Send(UploadRequest("C:\\t\\C1300000000.000.bin", big)).status, 413);
    // One far above is refused on its Content-Length, before its body is read.
    EXPECT_EQ(Send(UploadRequest("C:\\t\\C1300000000.000.bin", std::string(std::size_t{3} << 20, 'y'))).status, 413);
    EXPECT_TRUE(StoredFiles().empty());
    // Exactly the limit is fine.
    EXPECT_EQ(Send(UploadRequest("C:\\t\\C1300000000.000.bin", big.substr(1))).status, 201);
}

TEST_F(ServerFlow, RemovalNeedsTheRightPassword) {
    const Fields fields = SampleFields("1300000000", "Ann", "pw");
    ASSERT_EQ(Create(fields).status, 201);
    ASSERT_EQ(Send(UploadRequest("C:\\t\\C1300000000.000.bin", "data")).status, 201);

    EXPECT_EQ(Send(RemoveRequest("C1300000000.000.xml", "Ann", "wrong")).status, 403);
    EXPECT_EQ(Send(RemoveRequest("C1300000000.000.xml", "Bob", "pw")).status, 403);
    EXPECT_EQ(ListBody(), ListRecord(fields));
    EXPECT_EQ(Send(FileRequest("/zqc/upload/C1300000000.000.bin")).body, "data");

    EXPECT_EQ(Send(RemoveRequest("C1300000000.000.xml", "Ann", "pw")).status, 200);
    EXPECT_EQ(ListBody(), "");
    // Removing the contribution takes its uploaded file along: it is neither served nor left on
    // disk.
    EXPECT_EQ(Send(FileRequest("/zqc/upload/C1300000000.000.bin")).status, 404);
    EXPECT_TRUE(StoredFiles().empty());
}

TEST_F(ServerFlow, TheViewPageEscapesTheStoredText) {
    ASSERT_EQ(Create(SampleFields("1300000000", "Ann", "pw", {{"file", "demo.zq"}, {"sdescription", "A <demo>"}}))
                  .status,
              201);
    // One source for several rules: markup to escape, keywords and string literals to highlight, a
    // byte above 127, and CR LF line ends.
    const std::string source = "<script>alert(\"x\")</script>\r\nIf a < b And c > d : Debug \"caf\xE9\" : EndIf\r\n";
    ASSERT_EQ(Send(UploadRequest("C:\\t\\C1300000000.000.bin", source)).status, 201);

    const HttpAnswer page = Send("GET /zqc/zqcview.php?&file=C1300000000.000.bin HTTP/1.1\r\nHost: h\r\n"
                                 "Accept-Language: fr-FR,fr;q=0.9\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=windows-1252");
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
    EXPECT_NE(page.body.find("<html lang=\"fr\">"), std::string::npos);
    EXPECT_NE(page.body.find("<title>demo.zq - A &lt;demo&gt;</title>"), std::string::npos) << page.body;
    // Each LF ends a list item and each CR is kept as &#13;. After the last LF comes the closing
    // span and not another empty item. Strings are wrapped in <s> and keywords in <b>, with the
    // text inside still escaped.
    EXPECT_NE(page.body.find("<li>&lt;script&gt;alert(<s>\"x\"</s>)&lt;/script&gt;&#13;\n<li><b>If</b> a &lt; b <b>And</b> c &gt; d "
                             ": <b>Debug</b> <s>\"caf\xE9\"</s> : <b>EndIf</b>&#13;\n<span class=\"end\"></span></ol>"),
              std::string::npos)
        << page.body;
    // Another language asked for is another page, not the one kept.
    const HttpAnswer english = Send("GET /zqc/zqcview.php?&file=C1300000000.000.bin HTTP/1.1\r\nHost: h\r\n"
                                    "Connection: close\r\n\r\n");
    // Without an Accept-Language header the page is English. A page kept by file name alone would
    // come back in French here.
    EXPECT_NE(english.body.find("<html lang=\"en\">"), std::string::npos);

    const HttpAnswer missing = Send("GET /zqc/zqcview.php?&file=C1.000.bin HTTP/1.0\r\n\r\n");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.Header("Content-Type"), "text/html; charset=windows-1252");
}

TEST_F(ServerFlow, UnsafeNamesAreRefusedAndNothingIsWritten) {
    // Each create has a stamp of its own and one bad name, so that name is the only reason for its
    // refusal.
    const Fields creates[] = {
        SampleFields("1300000000", "Ann", "pw", {{"xmlfile", "../../C1.xml"}}),
        SampleFields("1300000001", "Ann", "pw", {{"hostfile", "..\\..\\evil.bin"}}),
        SampleFields("1300000002", "Ann", "pw", {{"hostfile", ".hidden"}}),
        SampleFields("1300000003", "Ann", "pw", {{"hostfile", std::string(65, 'a')}}),
        SampleFields("1300000004", "Ann", "pw", {{"hostfile", "/etc/passwd"}}),
    };
    for (const Fields& fields : creates) EXPECT_EQ(Create(fields).status, 400);
    EXPECT_EQ(ListBody(), "");

    // A valid contribution must exist first. Without one, the uploads below could be refused for
    // want of a contribution (403) and the 400 for their names would not be tested.
    ASSERT_EQ(Create(SampleFields("1300000005", "Ann", "pw")).status, 201);
    for (const char* path : {"C:\\t\\..", "C:\\t\\", "C:\\t\\.C1300000005.000.bin", "C:\\t\\a b.bin"}) {
        EXPECT_EQ(Send(UploadRequest(path, "data")).status, 400) << path;
    }
    // The database lies one level above the upload directory, so these paths would reach it if the
    // dots were followed, plain or percent-encoded.
    EXPECT_EQ(Send(FileRequest("/zqc/upload/../zqc.sqlite3")).status, 404);
    EXPECT_EQ(Send(FileRequest("/zqc/upload/%2E%2E%2Fzqc.sqlite3")).status, 404);
    EXPECT_EQ(Send("GET /zqc/zqcview.php?&file=../zqc.sqlite3 HTTP/1.0\r\n\r\n").status, 400);
    EXPECT_EQ(Send(RemoveRequest("../C1300000005.000.xml", "Ann", "pw")).status, 400);
    EXPECT_TRUE(StoredFiles().empty());
    const auto data = DirectoryNames(server.DataDirectory());
    // The prefix match on the database name lets through the side files that SQLite may keep next
    // to it, such as a journal.
    for (const std::string& name : data) {
        EXPECT_TRUE(name == "upload" || name == "zqc-server.lock" || name.starts_with("zqc.sqlite3")) << name;
    }
}

TEST_F(ServerFlow, TheLogNamesEachRequestButNoValue) {
    ASSERT_EQ(Create(SampleFields("1300000000", "Ann", "pa55word-secret")).status, 201);
    EXPECT_EQ(Send(RemoveRequest("C1300000000.000.xml", "Ann", "wrong-secret")).status, 403);
    ListBody();
    const std::string log = server.Log();
    EXPECT_NE(log.find("POST /zqc/zqcxmlcreate.php 201 "), std::string::npos) << log;
    EXPECT_NE(log.find("POST /zqc/zqcxmlremove.php 403 "), std::string::npos) << log;
    EXPECT_NE(log.find("POST /zqc/zqcxmllist.php 200 "), std::string::npos) << log;
    // These cover a password that was accepted, one that was refused, the stamp found in every
    // file name, the user's name and a word of the description.
    for (const char* secret : {"pa55word", "wrong-secret", "1300000000", "Ann", "Horloge"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    }
}

}  // namespace
}  // namespace zqc::test
