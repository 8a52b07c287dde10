/*
 * Runs the add, edit and remove commands against a scripted server on the loopback interface and
 * checks exit status, printed text and the exact bytes sent. Each run gets a new server whose
 * scripts answer one connection each, in order: the list first, then the change to the record,
 * then any upload. After the run, the recorded requests show what went out and, just as important,
 * what did not. The fixture fixes the stamp, the credentials and the cache directory, so that
 * names and requests can be written out in full. Further tests cover where credentials come from
 * and which command lines are refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/tests/cli_run.h"
#include "platform/tests/file_temp_dir.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_environment.h"

namespace zqc::cli {
namespace {

using namespace std::chrono_literals;
using test::ConnectionScript;

// Expected bodies are compared byte for byte, so this must equal the boundary the upload writes.
// In the body it is preceded by two more dashes, and the closing one is followed by two as well.
const std::string kBoundary = "-----------------------------306262331012750";

// Builds one listed contribution as the server sends it, in Windows-1252. The fields stand in the
// order of the create request, from xmlfile to zqpostlink, and position alone tells them apart.
// The record has category C013, no tags and the Windows flag alone.
std::string Record(const std::string& stamp, const std::string& contributor, const std::string& password) {
    const std::vector<std::string> fields = {"C" + stamp + ".000.xml", "000", "C" + stamp + ".000.bin", "0",
                                             "a.zq", stamp, contributor, password, "4.60", " ", "short", "long",
                                             "C013", "", "1", "0", "0", ""};
    std::string piece;
    // 0xAF goes between fields and 0xA4 ends the record, so records can be put one after the other
    // in a list.
    for (std::size_t i = 0; i < fields.size(); ++i) piece += (i > 0 ? "\xAF" : "") + fields[i];
    return piece + '\xA4';
}

// The default is a list that loads well but holds no contribution, which is what add needs to go
// on.
ConnectionScript ListOf(const std::string& records = "") {
    return test::CannedAnswer("HTTP/1.1 200 OK\r\n\r\n" + records);
}

// An empty status line makes the server close without sending a byte, which stands for a server
// that gives no answer.
ConnectionScript Status(const std::string& statusLine) {
    return test::CannedAnswer(statusLine.empty() ? "" : "HTTP/1.1 " + statusLine + "\r\n\r\n");
}

// The upload's script reads the whole body, so that what was sent is all recorded.
ConnectionScript UploadStatus(const std::string& statusLine) {
    ConnectionScript script = Status(statusLine);
    script.read = ConnectionScript::Read::HeaderAndBody;
    return script;
}

// A new contribution's stamp is fixed; the credentials come from the variables
// unless a test says otherwise; the upload's copy goes into a cache of the test's.
class ContributeTest : public ::testing::Test {
protected:
    // The user name is UTF-8, as a terminal gives it, and must reach the wire as Zo%E9. The
    // password holds a space and an ampersand, so that a missing encoding would break the request:
    // it is sent as p%20w%26.
    ContributeTest() {
        environment_.timeouts = {1000ms, 2000ms};
        environment_.contributionStamp = [] { return std::string("1300000000"); };
        environment_.userVariable = "Zo\xC3\xA9";
        environment_.passwordVariable = "p w&";
    }

    // Runs one command against a server with these scripts, one for each connection in order. A
    // test that calls this twice must read Received between the calls, since the second call
    // replaces the server and its record.
    CliRun Run(std::vector<ConnectionScript> scripts, std::vector<std::string> args, const std::string& input = "") {
        // The server has to exist before the next line, which reads its port through Host.
        server_ = std::make_unique<test::LoopbackServer>(std::move(scripts));
        // These options go in front of the test's own, so that a later "--lang fr" in args wins
        // over the English set here.
        args.insert(args.begin(), {"--server", Host(), "--lang", "en"});
        return RunWithInput(args, environment_, input);
    }

    // What each connection brought; waits a little for one more than expected,
    // so that a request that should not have gone out is seen.
    std::vector<std::string> Received(std::size_t expected) {
        // Asking for one request more than expected means a correct run waits the full 300 ms,
        // while an extra request makes the returned size wrong.
        std::vector<std::string> received;
        for (const auto& served : server_->Served(expected + 1, 300ms)) received.push_back(served.received);
        return received;
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(server_->Port()); }
    // The directory the program makes for its working copies, below the cache directory the
    // fixture sets. Tests look here to see that nothing stays behind.
    std::string PrivateDir() const { return cache_.Path() + "/zqc"; }
    // Writes an input file and returns its path. It goes into files_ and not into the cache, so
    // that PrivateDir holds nothing the test put there.
    std::string File(const std::string& name, const std::string& bytes) {
        test::WriteBytes(files_.File(name), bytes);
        return files_.File(name);
    }

    test::TemporaryDirectory files_;
    // Must be declared before cacheVariable_, whose initializer reads its path. Destruction runs
    // the other way, so the directory outlives the variable that points to it.
    test::TemporaryDirectory cache_;
    test::ScopedEnvironmentVariable cacheVariable_{"XDG_CACHE_HOME", cache_.Path()};
    CliEnvironment environment_;
    // Held by pointer because each run needs a new server with its own scripts and port.
    std::unique_ptr<test::LoopbackServer> server_;
};

// Follows one add from start to end: the list is read, the record is created, then a private copy
// of the file is uploaded. The printed line gives both names of the new contribution.
TEST_F(ContributeTest, AddSendsTheListThenTheCreateThenTheUploadOfACopy) {
    // The length is given because the bytes hold a zero, which would otherwise end the string.
    // Together with the line break and 0xFF it shows that the upload is binary.
    const std::string bytes("line\r\n\0\xFF end", 12);
    const std::string path = File("demo.zq", bytes);
    const CliRun run = Run({ListOf(), Status("201 Created"), UploadStatus("201 Created")},
                           {"add", "--description", "Cercle \xC3\xA9 & co", "--long", "<?x?>line", "--category",
                            "graphics", "--version", "4.60", "--tags", "2d", "--os", "windows,mac", "--file", path});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, "C1300000000.000.xml\tC1300000000.000.bin\n");
    EXPECT_EQ(run.err, "");

    const std::vector<std::string> received = Received(3);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].rfind("POST /zqc/zqcxmllist.php?", 0), 0u);
    // Shows each conversion at once. The long text loses its "<?" and "?>", so "<?x?>line" becomes
    // "xline"; the category name graphics becomes C013; "windows,mac" sets the first and third
    // flags. The file field carries the bare name demo.zq and not the path.
    EXPECT_EQ(received[1],
              "POST /zqc/zqcxmlcreate.php?&version=125&xmlfile=C1300000000.000.xml&xmlsubv=000"
              "&hostfile=C1300000000.000.bin&download=0&file=demo.zq&date=1300000000&contributor=Zo%E9"
              "&password=p%20w%26&zqversion=4.60&osx=%20&sdescription=Cercle%20%E9%20%26%20co&ldescription=xline"
              "&category=C013&tags=2d&tagwindow=1&taglinux=0&tagmac=1&zqpostlink= HTTP/1.0\r\n"
              "Host: " + Host() + "\r\n\r\n");
    // The copy is named after the hostfile and not after the chosen file, and its full path is
    // what the upload sends as filename.
    const std::string copyPath = PrivateDir() + "/C1300000000.000.bin";
    // The 198 bytes are what the body adds to the file and the path: 48 for the opening boundary
    // line, 58 for the disposition line around the path, 42 for the type line with the blank line
    // after it, and 50 for the closing boundary.
    EXPECT_EQ(received[2],
              "POST /zqc/zqcupload.php HTTP/1.0\r\nHost: " + Host() + "\r\n"
              "Content-Type: multipart/form-data; boundary=" + kBoundary + "\r\n"
              "Content-Length: " + std::to_string(bytes.size() + copyPath.size() + 198) + "\r\n\r\n"
              "--" + kBoundary + "\r\n"
              "Content-Disposition: form-data; name=\"file\"; filename=\"" + copyPath + "\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" + kBoundary + "--");
    // The working copy is gone once the upload has ended.
    EXPECT_TRUE(test::DirectoryNames(PrivateDir()).empty());
    EXPECT_EQ(test::ReadBytes(path), bytes) << "the chosen file itself is left alone";
}

// A link has no file to upload, so two connections are scripted and the run must end after the
// create. The category name is given in capitals and must still be found.
TEST_F(ContributeTest, AddOfALinkSendsNoFileNoTagsAndNoSystems) {
    const CliRun run = Run({ListOf(), Status("201 Created")},
                           {"add", "--category", "LINK", "--link", "http://a.invalid/?a=1&b=2"});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, "C1300000000.000.xml\tC1300000000.000.bin\n");
    const std::vector<std::string> received = Received(2);
    ASSERT_EQ(received.size(), 2u) << "no upload for a link";
    // The hostfile is named although file is empty. In the link, "=" and "&" are encoded so that
    // they cannot split the query, while the colon, slashes and question mark stay. All three
    // system flags are 0, without the Windows default of a contribution with a file.
    EXPECT_EQ(received[1],
              "POST /zqc/zqcxmlcreate.php?&version=125&xmlfile=C1300000000.000.xml&xmlsubv=000"
              "&hostfile=C1300000000.000.bin&download=0&file=&date=1300000000&contributor=Zo%E9"
              "&password=p%20w%26&zqversion=4.51&osx=%20&sdescription=&ldescription="
              "&category=C901&tags=&tagwindow=0&taglinux=0&tagmac=0&zqpostlink=http://a.invalid/?a%3D1%26b%3D2"
              " HTTP/1.0\r\nHost: " + Host() + "\r\n\r\n");
}

// Leaves out category, version and systems, and expects C000, 4.51 and Windows alone in their
// place.
TEST_F(ContributeTest, AddDefaultsToTheFirstCategoryVersion451AndWindows) {
    const CliRun run = Run({ListOf(), Status("201 Created"), UploadStatus("201 Created")},
                           {"add", "--description", "d", "--file", File("x.zq", "x")});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    const std::vector<std::string> received = Received(3);
    // Two requests are enough for the checks below, which look at the create and not at the
    // upload.
    ASSERT_GE(received.size(), 2u);
    EXPECT_NE(received[1].find("&zqversion=4.51&"), std::string::npos) << received[1];
    // The space after zqpostlink= is the one before HTTP/1.0, so finding it proves that the link
    // is empty.
    EXPECT_NE(received[1].find("&category=C000&tags=&tagwindow=1&taglinux=0&tagmac=0&zqpostlink= "),
              std::string::npos) << received[1];
}

// The fixed stamp 1300000000 is taken and so is the next one, so the new contribution must get
// 1300000002. A link is used because it needs no upload.
TEST_F(ContributeTest, ATakenStampMovesOnSoThatNoContributionIsReplaced) {
    // The second added in the same second as the first would otherwise replace it.
    const CliRun run = Run({ListOf(Record("1300000000", "Ann", "a") + Record("1300000001", "Ann", "a")),
                            Status("201 Created")},
                           {"add", "--category", "Link", "--link", "http://x.invalid/"});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, "C1300000002.000.xml\tC1300000002.000.bin\n");
    const std::vector<std::string> received = Received(2);
    ASSERT_EQ(received.size(), 2u);
    // The date moves with the names, so the record stays consistent with its own xmlfile.
    EXPECT_NE(received[1].find("&xmlfile=C1300000002.000.xml&xmlsubv=000&hostfile=C1300000002.000.bin&"
                               "download=0&file=&date=1300000002&"),
              std::string::npos) << received[1];
}

// Each of these is found before the list is requested, so the server must see no connection at
// all. The status is the one for usage errors.
TEST_F(ContributeTest, BadInputIsRefusedBeforeAnythingIsSent) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string fine = File("fine.zq", "x");
    // A blank description counts as missing, and so do a blank link and a file path that ends in a
    // slash. A directory given without the slash gets as far as reading and fails there. The last
    // file is one byte over the limit of 1,048,576.
    const std::vector<Case> cases = {
        {{"add", "--file", fine}, "Description or file missing\n"},
        {{"add", "--description", "   ", "--file", fine}, "Description or file missing\n"},
        {{"add", "--description", "d"}, "Description or file missing\n"},
        {{"add", "--description", "d", "--file", files_.File("sub/")}, "Description or file missing\n"},
        {{"add", "--category", "Link"}, "Link missing\n"},
        {{"add", "--category", "C901", "--link", "  "}, "Link missing\n"},
        {{"add", "--description", "d", "--file", files_.File("missing.zq")}, "Unable To read the chosen file\n"},
        {{"add", "--description", "d", "--file", files_.Path()}, "Unable To read the chosen file\n"},
        {{"add", "--description", "d", "--file", File("big.zip", std::string(1'048'577, 'b'))},
         "The file is larger than the limit of 1Mo\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run({ListOf(), Status("201 Created")}, c.args);
        EXPECT_EQ(run.status, ExitUsage) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        // The server has answers ready, so a request sent by mistake would be served and recorded
        // here.
        EXPECT_TRUE(Received(0).empty()) << c.err;
    }
    // The "--lang fr" in these arguments follows the "--lang en" that Run adds, and the later one
    // decides.
    const CliRun french = Run({ListOf()}, {"--lang", "fr", "add", "--description", "d", "--file",
                                           File("big.zip", std::string(1'048'577, 'b'))});
    EXPECT_EQ(french.err, "Le fichier d\xC3\xA9passe la taille maximale de 1Mo\n");
}

// The wire is Windows-1252: what it cannot carry is refused by name, never
// sent as "?", and a password's character is never shown.
TEST_F(ContributeTest, TextOutsideWindows1252IsAUsageErrorNamingItsFirstCharacter) {
    // input is what the command reads from standard input, which matters for the cases with
    // --password-stdin.
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string err;
    };
    const std::string fine = File("fine.zq", "x");
    // The end of the messages about options and arguments. The ones about the user name and the
    // password, expected below, stop without it.
    const std::string tail = "; see zqc-cli --help\n";
    // The first case holds two characters that do not fit and expects the first to be named. 0xFF
    // begins no sequence, so it is reported as a byte. The password message names no character,
    // since that would show part of the password. Its literal is split before "cret" because the c
    // would otherwise be read as part of the hex escape.
    const std::vector<Case> cases = {
        {{"add", "--description", "Emoji \xF0\x9F\x98\x80 and \xC5\x91", "--file", fine}, "",
         "zqc-cli: --description holds '\xF0\x9F\x98\x80' (U+1F600), which Windows-1252 cannot carry" + tail},
        {{"add", "--description", "d", "--tags", "\xC5\x91 \xF0\x9F\x98\x80", "--file", fine}, "",
         "zqc-cli: --tags holds '\xC5\x91' (U+0151), which Windows-1252 cannot carry" + tail},
        {{"add", "--description", "d", "--long", "bad \xFF byte", "--file", fine}, "",
         "zqc-cli: --long holds byte 0xFF, which Windows-1252 cannot carry" + tail},
        {{"add", "--description", "d", "--file", File("\xE2\x86\x92.zq", "x")}, "",
         "zqc-cli: --file holds '\xE2\x86\x92' (U+2192), which Windows-1252 cannot carry" + tail},
        {{"remove", "C1\xE2\x86\x92.000.xml"}, "",
         "zqc-cli: XMLFILE holds '\xE2\x86\x92' (U+2192), which Windows-1252 cannot carry" + tail},
        {{"remove", "C1.000.xml", "--user", "\xD0\x96", "--password-stdin"}, "pw\n",
         "zqc-cli: --user holds '\xD0\x96' (U+0416), which Windows-1252 cannot carry\n"},
        {{"remove", "C1.000.xml", "--user", "bob", "--password-stdin"}, "s3\xD0\x96" "cret\n",
         "zqc-cli: the password holds a character that Windows-1252 cannot carry\n"},
        {{"--lang", "fr", "add", "--description", "\xE2\x86\x92", "--file", fine}, "",
         "zqc-cli: --description contient '\xE2\x86\x92' (U+2192), que Windows-1252 n'a pas ; voir zqc-cli --help\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run({ListOf(), Status("201 Created")}, c.args, c.input);
        EXPECT_EQ(run.status, ExitUsage) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Received(0).empty()) << c.err;
    }
    // What the code page has, the euro sign and the accents, goes through.
    const CliRun run = Run({ListOf(), Status("201 Created"), UploadStatus("201 Created")},
                           {"add", "--description", "\xE2\x82\xAC \xC3\xA9\xC5\x93", "--file", fine});
    EXPECT_EQ(run.status, ExitOk) << run.err;
    const std::vector<std::string> received = Received(3);
    ASSERT_GE(received.size(), 2u);
    // Each character takes one byte of the code page before it is encoded: the euro sign is %80,
    // the e with its accent is %E9 and the oe ligature is %9C.
    EXPECT_NE(received[1].find("&sdescription=%80%20%E9%9C&"), std::string::npos) << received[1];
}

// The limit is inclusive: 1,048,576 bytes go through, while the case above with one more byte is
// refused.
TEST_F(ContributeTest, AFileOfExactlyOneMebibyteIsSentWhole) {
    const std::string bytes(1'048'576, 'm');
    const CliRun run = Run({ListOf(), Status("201 Created"), UploadStatus("201 Created")},
                           {"add", "--description", "d", "--file", File("limit.zip", bytes)});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    const std::vector<std::string> received = Received(3);
    ASSERT_EQ(received.size(), 3u);
    const std::string copyPath = PrivateDir() + "/C1300000000.000.bin";
    // Checks the announced length against the file, the copy's path and the same 198 bytes of
    // framing as in the first upload.
    EXPECT_NE(received[2].find("Content-Length: " + std::to_string(bytes.size() + copyPath.size() + 198) + "\r\n"),
              std::string::npos);
    // Finding the whole file directly before the closing boundary shows that the body was not cut
    // short.
    EXPECT_NE(received[2].find(bytes + "\r\n--" + kBoundary + "--"), std::string::npos);
    EXPECT_TRUE(test::DirectoryNames(PrivateDir()).empty());
}

// Covers both places where the server can refuse an add. A refused create leaves nothing stored
// and stops the run at two requests. A refused upload comes after the record was stored, so the
// message gains a second line.
TEST_F(ContributeTest, RefusalsExitWithFourAndTheStatus) {
    struct Case {
        std::vector<ConnectionScript> scripts;
        std::size_t requests;  ///< no upload after a refused create
        std::string err;
    };
    // Names the command that removes the half-finished contribution, with the xmlfile filled in so
    // that it can be typed as shown.
    const std::string withoutFile =
        "The contribution C1300000000.000.xml was saved without its file; zqc-cli remove C1300000000.000.xml "
        "takes it away\n";
    // The empty status stands for a connection closed without an answer, for which the message has
    // words in place of a number.
    const std::vector<Case> cases = {
        {{ListOf(), Status("403 Forbidden")}, 2, "The server refused To save the contribution (status 403)\n"},
        {{ListOf(), Status("500 Internal Server Error")}, 2,
         "The server refused To save the contribution (status 500)\n"},
        {{ListOf(), Status("")}, 2, "The server refused To save the contribution (no answer from the server)\n"},
        {{ListOf(), Status("201 Created"), UploadStatus("413 Payload Too Large")}, 3,
         "The server refused the file of the contribution (status 413)\n" + withoutFile},
        {{ListOf(), Status("201 Created"), UploadStatus("500 Internal Server Error")}, 3,
         "The server refused the file of the contribution (status 500)\n" + withoutFile},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.scripts, {"add", "--description", "d", "--file", File("a.zq", "abc")});
        EXPECT_EQ(run.status, ExitRefused) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Received(c.requests).size(), c.requests) << c.err;
        // The working copy must be gone after a failed upload too, and must not exist after a
        // refused create.
        EXPECT_TRUE(test::DirectoryNames(PrivateDir()).empty()) << c.err;
    }
}

// The create went out but its answer did not come in time: the server may
// have stored it, so the message cannot call it a refusal; nothing is uploaded.
TEST_F(ContributeTest, ASaveWithoutAnAnswerInTimeMayHaveBeenStored) {
    // Shorter than the fixture's limits to keep the test quick. The silent connection is held for
    // up to 1500 ms, longer than both, so the client gives up before the server closes.
    environment_.timeouts = {300ms, 600ms};
    ConnectionScript silent;
    silent.end = ConnectionScript::End::HoldOpen;
    silent.holdLimit = 1500ms;
    const CliRun run = Run({ListOf(), silent, UploadStatus("201 Created")},
                           {"add", "--description", "d", "--file", File("a.zq", "abc")});
    EXPECT_EQ(run.status, ExitRefused);
    EXPECT_EQ(run.err, "The server did not answer : the contribution may or may not have been saved\n");
    EXPECT_EQ(run.out, "");
    // The third script stays unused: without a confirmed create there is no record to attach a
    // file to.
    EXPECT_EQ(Received(2).size(), 2u) << "no upload";
}

// The directory is needed after the list but before the create. Failing at that point leaves no
// record on the server without its file.
TEST_F(ContributeTest, NoPrivateDirectoryStopsBeforeTheCreate) {
    // A directory cannot be made below a plain file, so this makes the creation fail without
    // relying on permissions.
    File("plain", "a file where the cache directory should be");
    // Takes the place of the fixture's cache setting for the rest of this test.
    const test::ScopedEnvironmentVariable cache("XDG_CACHE_HOME", files_.File("plain"));
    const CliRun run = Run({ListOf(), Status("201 Created")},
                           {"add", "--description", "d", "--file", File("a.zq", "abc")});
    EXPECT_EQ(run.status, ExitRefused);
    EXPECT_EQ(run.err, "Unable To make the private work directory for the copy of the file\n");
    EXPECT_EQ(Received(1).size(), 1u) << "only the list was asked for";
}

// Both commands begin with the list, so an unreachable server stops each of them at the same step
// with the same message.
TEST_F(ContributeTest, AnUnreachableServerExitsWithThree) {
    server_ = std::make_unique<test::LoopbackServer>(ListOf());
    const std::string refused = "127.0.0.1:" + std::to_string(test::UnusedLoopbackPort());
    std::ostringstream out;
    std::ostringstream err;
    // Calls RunCli directly because Run would put the address of its own listening server in
    // front.
    EXPECT_EQ(RunCli({"--server", refused, "--lang", "en", "add", "--description", "d", "--file", File("a.zq", "a")},
                     out, err, environment_),
              ExitNotConnected);
    EXPECT_EQ(err.str(), "Unable To connect To the server " + refused + "\n");
    std::ostringstream removeErr;
    EXPECT_EQ(RunCli({"--server", refused, "--lang", "en", "remove", "C1.000.xml"}, out, removeErr, environment_),
              ExitNotConnected);
    EXPECT_EQ(removeErr.str(), "Unable To connect To the server " + refused + "\n");
    // Both runs wrote to the same output stream, so this covers add and remove together.
    EXPECT_EQ(out.str(), "");
}

// The user gives the xmlfile alone. The uploadfile in the request comes from the matching record
// of the list, which is why remove has to read the list first.
TEST_F(ContributeTest, RemoveSendsTheListedHostfileWithTheCredentials) {
    const CliRun run = Run({ListOf(Record("1300000000", "Zo\xE9", "p w&")), Status("200 OK")},
                           {"remove", "C1300000000.000.xml"});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> received = Received(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1],
              "POST /zqc/zqcxmlremove.php?&xmlfile=C1300000000.000.xml&uploadfile=C1300000000.000.bin"
              "&contributor=Zo%E9&password=p%20w%26 HTTP/1.0\r\nHost: " + Host() + "\r\n\r\n");
}

// The record's own values go back but for what the command line changes, in
// the request the editor's Save sends in Edit mode.
TEST_F(ContributeTest, EditSendsTheRecordWithOnlyTheGivenChanges) {
    // The listed contributor is Windows-1252 and the user variable is UTF-8. They must compare
    // equal after conversion, or the edit would be refused as someone else's.
    const CliRun run = Run({ListOf(Record("1300000000", "Zo\xE9", "p w&")), Status("200 OK")},
                           {"edit", "C1300000000.000.xml", "--tags", "x y", "--os", "linux,mac"});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, "C1300000000.000.xml\tC1300000000.000.bin\n");
    const std::vector<std::string> received = Received(2);
    ASSERT_EQ(received.size(), 2u);
    // The date stays 1300000000, as an edit keeps the record's names and stamp. --os replaces the
    // whole set: the record had Windows alone, and the result is 0, 1, 1. The space in the tags
    // becomes %20.
    EXPECT_EQ(received[1],
              "POST /zqc/zqcxmlcreate.php?&version=125&xmlfile=C1300000000.000.xml&xmlsubv=000"
              "&hostfile=C1300000000.000.bin&download=0&file=a.zq&date=1300000000&contributor=Zo%E9"
              "&password=p%20w%26&zqversion=4.60&osx=%20&sdescription=short&ldescription=long"
              "&category=C013&tags=x%20y&tagwindow=0&taglinux=1&tagmac=1&zqpostlink= HTTP/1.0\r\n"
              "Host: " + Host() + "\r\n\r\n");

    // A new file goes up in place of the stored one, under the record's hostfile.
    const std::string path = File("new.zq", "new bytes");
    // The record names it only once the server has it.
    const CliRun withFile = Run({ListOf(Record("1300000000", "Zo\xE9", "p w&")), Status("200 OK"),
                                 UploadStatus("201 Created"), Status("200 OK")},
                                {"edit", "C1300000000.000.xml", "--file", path, "--category", "Tools"});
    ASSERT_EQ(withFile.status, ExitOk) << withFile.err;
    const std::vector<std::string> sent = Received(4);
    // The list, the record with its changes, the upload, and the record once more with the new
    // file name.
    ASSERT_EQ(sent.size(), 4u);
    // The first save already carries the new category but still names the old file, so the record
    // stays right if the upload fails.
    EXPECT_NE(sent[1].find("&file=a.zq&"), std::string::npos) << sent[1];
    EXPECT_NE(sent[1].find("&category=C028&"), std::string::npos) << sent[1];
    EXPECT_NE(sent[2].find("filename=\"" + PrivateDir() + "/C1300000000.000.bin\""), std::string::npos);
    EXPECT_NE(sent[2].find("new bytes"), std::string::npos);
    EXPECT_NE(sent[3].find("&file=new.zq&"), std::string::npos) << sent[3];
    EXPECT_TRUE(test::DirectoryNames(PrivateDir()).empty());

    // The upload is refused this time. The fourth script is there so that a second save, if one
    // were sent, would be answered and counted.
    const CliRun refused = Run({ListOf(Record("1300000000", "Zo\xE9", "p w&")), Status("200 OK"),
                                UploadStatus("403 Forbidden"), Status("200 OK")},
                               {"edit", "C1300000000.000.xml", "--file", path});
    EXPECT_EQ(refused.status, ExitRefused);
    EXPECT_EQ(refused.err, "The server refused the file of the contribution (status 403)\n"
                           "The contribution was saved with its former file\n");
    EXPECT_EQ(Received(3).size(), 3u) << "the record still names a.zq";
}

// Separates what can be seen from the command line, where nothing is sent, from what depends on
// the record, where the list has been read but no change goes out.
TEST_F(ContributeTest, EditRefusals) {
    struct Case {
        std::vector<std::string> args;
        std::string record;  // the listed contribution's contributor and password
        int status;
        std::string err;
        // 0 when the command line alone is enough to refuse, 1 when the listed record was needed
        // first.
        std::size_t requests;  // what reached the server
    };
    const std::string fine = File("fine.zq", "x");
    // The record has category C013 and no link, so moving it to the link category without --link
    // is refused. Giving a link and tags together is refused as well, since a link takes none.
    const std::vector<Case> cases = {
        {{"edit", "C1.000.xml"}, "Zo\xE9", ExitRefused, "No contribution C1.000.xml on the server\n", 1},
        {{"edit", "C1300000000.000.xml"}, "Ann", ExitRefused, "The contribution C1300000000.000.xml is not yours\n", 1},
        {{"edit", "C1300000000.000.xml", "--description", " "}, "Zo\xE9", ExitUsage, "Description or file missing\n", 1},
        {{"edit", "C1300000000.000.xml", "--category", "link"}, "Zo\xE9", ExitUsage, "Link missing\n", 1},
        {{"edit", "C1300000000.000.xml", "--category", "link", "--link", "http://a.invalid/", "--tags", "t"}, "Zo\xE9",
         ExitUsage, "zqc-cli: the Link category takes no --file, --tags or --os\n", 1},
        {{"edit", "C1300000000.000.xml", "--file", files_.File("missing.zq")}, "Zo\xE9", ExitUsage,
         "Unable To read the chosen file\n", 1},
        {{"edit", "C1300000000.000.xml", "--version", "5"}, "Zo\xE9", ExitUsage,
         "zqc-cli: --version takes 4.51 or 4.60; see zqc-cli --help\n", 0},
        {{"edit"}, "Zo\xE9", ExitUsage, "zqc-cli: edit needs an XMLFILE; see zqc-cli --help\n", 0},
    };
    for (const Case& c : cases) {
        // The credentials come from the fixture's variables. This gives Zoé's record the matching
        // password, so that its cases fail for their own reason and not over ownership.
        const std::string password = c.record == "Ann" ? "a" : "p w&";
        const CliRun run = Run({ListOf(Record("1300000000", c.record, password)), Status("200 OK")}, c.args);
        EXPECT_EQ(run.status, c.status) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Received(c.requests).size(), c.requests) << c.err;
    }
    // Here the edit itself is valid and the server turns it down, so the status is that of a
    // refusal and not of a usage error.
    const CliRun refused = Run({ListOf(Record("1300000000", "Zo\xE9", "p w&")), Status("403 Forbidden")},
                               {"edit", "C1300000000.000.xml", "--tags", "t"});
    EXPECT_EQ(refused.status, ExitRefused);
    EXPECT_EQ(refused.err, "The server refused To save the contribution (status 403)\n");
}

// An unlisted name ends the run after the list. For a listed one the server's status decides, and
// each of the three tried here gives the same exit status.
TEST_F(ContributeTest, RemoveOfAnUnlistedOrRefusedContributionExitsWithFour) {
    const CliRun missing = Run({ListOf(Record("1300000000", "Ann", "a"))}, {"remove", "C1.000.xml"});
    EXPECT_EQ(missing.status, ExitRefused);
    EXPECT_EQ(missing.err, "No contribution C1.000.xml on the server\n");
    EXPECT_EQ(Received(1).size(), 1u);

    for (const std::string status : {"403 Forbidden", "404 Not Found", "500 Internal Server Error"}) {
        // The record is Ann's while the credentials are Zoé's, and the request is still sent.
        // Unlike edit, remove leaves the question of ownership to the server.
        const CliRun refused =
            Run({ListOf(Record("1300000000", "Ann", "a")), Status(status)}, {"remove", "C1300000000.000.xml"});
        EXPECT_EQ(refused.status, ExitRefused);
        // The message shows the three digits of the status without the words that follow them.
        EXPECT_EQ(refused.err,
                  "The server refused To remove the contribution (status " + status.substr(0, 3) + ")\n");
    }
    const CliRun french = Run({ListOf(Record("1300000000", "Ann", "a")), Status("403 Forbidden")},
                              {"--lang", "fr", "remove", "C1300000000.000.xml"});
    EXPECT_EQ(french.err, "Le serveur a refus\xC3\xA9 de supprimer la contribution (statut 403)\n");
}

// Where the credentials may come from in one run.
struct CredentialSources {
    // Added to the end of the command line, after the command they belong to.
    std::vector<std::string> flags;
    std::string input;
    // Unset means that the variable does not exist for this run.
    std::optional<std::string> userVariable, passwordVariable;
    Credentials stored;
};

// Reuses the scripted server and adds control over each place credentials can come from, including
// whether the store was asked at all.
class CredentialsTest : public ContributeTest {
protected:
    // Runs args followed by the flags of sources, with the rest of sources in
    // the environment; storeAsked tells whether the stored credentials were read.
    CliRun RunWith(const CredentialSources& sources, std::vector<std::string> args, bool& storeAsked) {
        // Set even when empty, so that the fixture's own name and password do not take part.
        environment_.userVariable = sources.userVariable;
        environment_.passwordVariable = sources.passwordVariable;
        storeAsked = false;
        // Captures sources and storeAsked by reference, so it may be called during this run only.
        // The next RunWith replaces it before the environment is used again.
        environment_.storedCredentials = [&] {
            storeAsked = true;
            return sources.stored;
        };
        args.insert(args.end(), sources.flags.begin(), sources.flags.end());
        // The record belongs to neither user of the cases. That does not matter, since remove
        // sends the credentials without comparing them.
        return Run({ListOf(Record("1300000000", "x", "y")), Status("200 OK")}, args, sources.input);
    }
};

// The flags come first, then the variables, then the stored credentials. The sources hold
// different names and passwords, so the request shows which one was used.
TEST_F(CredentialsTest, OneSourceDecidesInOrder) {
    struct Case {
        const char* name;
        CredentialSources sources;
        std::string contributor, password;  ///< as sent, encoded
        bool storeAsked;
    };
    const Credentials stored{"st", "st-pw"};
    const std::vector<std::string> flags = {"--user", "fl", "--password-stdin"};
    // A password from standard input is the first line without its line end, be it LF, CR LF or
    // none, and later lines are ignored. The euro sign takes three bytes in UTF-8 and is sent as
    // the single byte %80.
    const std::vector<Case> cases = {
        {"flags over variables", {flags, "fl-pw\n", "ev", "ev-pw", stored}, "fl", "fl-pw", false},
        {"CR LF ends the line", {flags, "fl-pw\r\n", std::nullopt, std::nullopt, stored}, "fl", "fl-pw", false},
        {"no line end", {flags, "fl pw", std::nullopt, std::nullopt, stored}, "fl", "fl%20pw", false},
        {"one line only", {flags, "first\nsecond\n", std::nullopt, std::nullopt, stored}, "fl", "first", false},
        {"UTF-8 from the terminal",
         {{"--user", "Zo\xC3\xA9", "--password-stdin"}, "\xE2\x82\xAC\n", std::nullopt, std::nullopt, stored},
         "Zo%E9", "%80", false},
        {"variables over preferences", {{}, "", "ev", "ev-pw", stored}, "ev", "ev-pw", false},
        {"preferences last", {{}, "", std::nullopt, std::nullopt, stored}, "st", "st-pw", true},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const CliRun run = RunWith(c.sources, {"remove", "C1300000000.000.xml"}, asked);
        EXPECT_EQ(run.status, ExitOk) << c.name << ": " << run.err;
        const std::vector<std::string> received = Received(2);
        ASSERT_EQ(received.size(), 2u) << c.name;
        // Including the text after the password pins down its end, so a stray carriage return
        // would make the search fail.
        EXPECT_NE(received[1].find("&contributor=" + c.contributor + "&password=" + c.password + " HTTP/1.0"),
                  std::string::npos) << c.name << ": " << received[1];
        // The store must be left alone when flags or variables have already decided.
        EXPECT_EQ(asked, c.storeAsked) << c.name;
    }
}

// Once a source gives a part, it has to give the rest too. Mixing a name from one place with a
// password from another could send a password under the wrong name.
TEST_F(CredentialsTest, AnIncompleteSourceIsRefusedAndNeverCompletedFromAnother) {
    struct Case {
        const char* name;
        CredentialSources sources;
    };
    // The passwords in these cases share the text s3cret, so that a single search of the error
    // output finds a leak from any source.
    const Credentials stored{"st", "s3cret-st"};
    const std::vector<std::string> flags = {"--user", "fl", "--password-stdin"};
    // In the first two cases complete variables and stored credentials stand ready, and the run
    // must still fail because the flags were chosen and gave no password.
    const std::vector<Case> cases = {
        {"no line on the input", {flags, "", "ev", "s3cret-ev", stored}},
        {"an empty line", {flags, "\r\n", "ev", "s3cret-ev", stored}},
        {"an empty user", {{"--user", "", "--password-stdin"}, "s3cret-in\n", std::nullopt, std::nullopt, stored}},
        {"a user variable alone", {{}, "", "ev", std::nullopt, stored}},
        {"a password variable alone", {{}, "", std::nullopt, "s3cret-ev", stored}},
        {"preferences without a password", {{}, "", std::nullopt, std::nullopt, {"st", ""}}},
        {"nothing anywhere", {{}, "", std::nullopt, std::nullopt, {}}},
    };
    for (const Case& c : cases) {
        // Both commands take credentials, and each must refuse before its first request.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"remove", "C1300000000.000.xml"},
              std::vector<std::string>{"add", "--description", "d", "--file", File("a.zq", "a")}}) {
            bool asked = false;
            const CliRun run = RunWith(c.sources, args, asked);
            EXPECT_EQ(run.status, ExitUsage) << c.name;
            // Compares the start up to the opening bracket and leaves the detail inside it open.
            EXPECT_EQ(run.err.rfind("zqc-cli: You must enter a valid name And user password (", 0), 0u)
                << c.name << ": " << run.err;
            EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << c.name;
            EXPECT_TRUE(Received(0).empty()) << c.name << ": nothing is sent";
        }
    }
    bool asked = false;
    // No source at all, with the message in French.
    const CliRun french = RunWith({}, {"--lang", "fr", "remove", "C1.000.xml"}, asked);
    EXPECT_EQ(french.err.rfind("zqc-cli: Vous devez renseigner un nom et un mot de passe utilisateur valides (", 0),
              0u) << french.err;
}

// Needs no fixture: these command lines are refused while they are read, so no server is started.
TEST(ContributeUsage, BadCommandLinesExitWithTwoAndNeverRepeatAPassword) {
    // --user and --password-stdin are refused one without the other, ahead of the command, and
    // with a command that takes no credentials. A password on the command line is refused in three
    // spellings. A link refuses --file, --tags and --os in turn, whether the category is given by
    // name or by code.
    const std::vector<std::vector<std::string>> cases = {
        {"add", "--category", "Nope", "--description", "d"},
        {"add", "--version", "4.7"},
        {"add", "--version", ""},
        {"add", "--os", "beos"},
        {"add", "--os", ""},
        {"add", "--description"},
        {"add", "--category", "Link", "--link", "http://x.invalid/", "--file", "a.zq"},
        {"add", "--category", "link", "--link", "http://x.invalid/", "--tags", "t"},
        {"add", "--category", "C901", "--link", "http://x.invalid/", "--os", "windows"},
        {"add", "--user", "bob", "--description", "d"},
        {"add", "--password-stdin", "--description", "d"},
        {"add", "--password", "s3cret"},
        {"add", "--password=s3cret"},
        {"remove", "--password:s3cret", "C1.000.xml"},
        {"remove"},
        {"remove", "C1.000.xml", "C2.000.xml"},
        {"remove", "--user", "bob"},
        {"--user", "bob", "--password-stdin", "remove", "C1.000.xml"},
        {"--description", "d", "add"},
        {"list", "--user", "bob", "--password-stdin"},
        {"fetch", "x.zq", "--description", "d"},
        {"remove", "C1.000.xml", "--file", "a.zq"},
    };
    for (const auto& args : cases) {
        std::ostringstream out;
        std::ostringstream err;
        // The environment is empty, so the result depends on the arguments alone.
        EXPECT_EQ(RunCli(args, out, err, {}), ExitUsage) << ::testing::PrintToString(args);
        EXPECT_TRUE(err.str().ends_with("; see zqc-cli --help\n")) << ::testing::PrintToString(args) << err.str();
        // The refusal may name the option but must not repeat the value typed with it.
        EXPECT_EQ(err.str().find("s3cret"), std::string::npos) << ::testing::PrintToString(args);
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace zqc::cli
