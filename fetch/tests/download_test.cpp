/*
 * Runs DownloadFile and DownloadText over loopback connections to a server that plays scripted
 * answers, then checks the status, the bytes that arrived and the names left in the directory. The
 * helpers at the top build well-formed answers, which the failure cases then cut or alter.
 * Directory listings are compared whole, since a temporary file left behind shows only there.
 * Where a loop reuses one directory, each round has to leave it as the next one expects it.
 * Several tests rely on POSIX calls for links, permissions and child processes.
 */
#include "fetch/download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fetch/fetch_job.h"
#include "platform/file_replace.h"
#include "platform/tests/file_temp_dir.h"
#include "platform/tests/posix_child_limits.h"
#include "protocol/tests/protocol_test_support.h"
#include "tests/support/loopback_server.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;
using test::AnswerChunk;
using test::ConnectionScript;
using test::DirectoryNames;
using test::LoopbackServer;
using test::ReadBytes;
using test::WriteBytes;

const std::string kHostfile = "C1300000000.000.bin";

// The length is counted from the body, so the answer is consistent as built. Cutting bytes off the
// returned string gives an answer that announces more than it sends.
std::string WithLength(std::string_view body, std::string_view status = "200 OK") {
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

// Every byte value, zero included, and more.
std::string BinaryBody(std::size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string body(size, '\0');
    // The first 256 bytes equal their index, so a body of at least that size holds zero, CR, LF
    // and the bytes above 0x7F. The fixed seed makes the rest the same in each run.
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i < 256 ? i : random() & 0xFF);
    return body;
}

// The same bytes as a chunked body, in chunks of the given sizes (the rest in one).
std::string ChunkedAnswer(std::string_view body, const std::vector<std::size_t>& sizes) {
    // This header is 47 bytes long (17 + 28 + 2), so the first chunk's size digit stands at offset
    // 47. The broken chunk size case depends on that offset.
    std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (std::size_t i = 0; !body.empty(); ++i) {
        // A body of 5000 with sizes 4000 and 999 gives chunks of 4000, 999 and 1. The sizes must
        // not hold 0, because a chunk of size 0 means the end of the body.
        const std::size_t count = i < sizes.size() ? std::min(sizes[i], body.size()) : body.size();
        // Chunk sizes are hexadecimal: 4096 is written as "1000".
        std::snprintf(size, sizeof size, "%zx", count);
        answer += size;
        // Each second chunk carries an extension, so the parser has to find the size both with and
        // without one.
        answer += i % 2 == 0 ? "\r\n" : ";chunk=\"odd\"\r\n";
        answer.append(body.substr(0, count));
        answer += "\r\n";
        body.remove_prefix(count);
    }
    // The closing chunk is followed by a trailer line, which must not end up in the body. An empty
    // body consists of this part alone.
    return answer + "0\r\nX-Checksum: none\r\n\r\n";
}

// Sends the pieces one after another, each after its own delay, then ends the connection as told.
// With HoldOpen the client sees no close, so the download has to end by the framing or by a time
// limit.
ConnectionScript Script(std::vector<AnswerChunk> chunks, ConnectionScript::End end = ConnectionScript::End::Close) {
    ConnectionScript script;
    script.answer = std::move(chunks);
    script.end = end;
    return script;
}

// GoogleTest makes a new fixture object for each test, so each one starts with a directory of its
// own.
class DownloadTest : public ::testing::Test {
protected:
    // Uses the short Quick timeouts and the default limits. Tests that need other limits, timeouts
    // or directories call DownloadFile themselves.
    DownloadResult Download(LoopbackServer& server, const std::string& name = "Demo.zq",
                            const std::string& hostfile = kHostfile) {
        return DownloadFile(Loopback(server.Port()), Quick, hostfile, Directory(), name);
    }

    // The separator is required: DownloadFile joins directory and name without adding one, and
    // refuses a directory that lacks it.
    std::string Directory() const { return dir_.Path() + "/"; }

    test::TemporaryDirectory dir_;
};

TEST_F(DownloadTest, SendsExactlyTheFourLinesWithTheHostfileEncoded) {
    EXPECT_EQ(BuildDownloadRequest(Zorqa(), "C1.000.bin"),
              "GET /zqc/upload/C1.000.bin HTTP/1.1\r\nAccept: */*\r\nHost: zorqa.example\r\nConnection: close\r\n\r\n");

    LoopbackServer server(test::CannedAnswer(WithLength("x")));
    // Sent as it is, the CR LF in this name would end the request line and make the rest a header
    // line. Encoded as "%0D%0A" it stays within the target, while the colon needs no encoding.
    const std::string hostfile = "my file\r\nX-Injected: 1.zq";
    ASSERT_TRUE(Download(server, "Demo.zq", hostfile).ok());
    EXPECT_EQ(server.FirstRequest(),
              "GET /zqc/upload/my%20file%0D%0AX-Injected:%201.zq HTTP/1.1\r\n"
              "Accept: */*\r\n"
              "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"
              "Connection: close\r\n\r\n");
}

TEST_F(DownloadTest, WritesTheWholeBodyWhateverItsFraming) {
    const std::string body = BinaryBody(300'000);
    // This header gives neither a length nor a chunked coding, so only the close of the connection
    // marks the end of the body.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
    struct Case {
        const char* what;
        ConnectionScript script;
    };
    const std::string lengthAnswer = WithLength(body);
    const std::string chunked = ChunkedAnswer(body, {1, 2, 4096, 70'000, 3});
    // The case with the connection held open shows that a Content-Length body ends by its count,
    // without waiting for the close. In the late pieces case the first cut, at byte 20, falls
    // three bytes into the "Content-Length" line, so the header itself has to be put together from
    // two receives.
    const std::vector<Case> cases = {
        {"Content-Length", test::CannedAnswer(lengthAnswer)},
        {"Content-Length, the server keeping the connection open", Script({{lengthAnswer}}, ConnectionScript::End::HoldOpen)},
        {"Content-Length, late pieces",
         Script({{lengthAnswer.substr(0, 20)}, {lengthAnswer.substr(20, 50'000), 50ms}, {lengthAnswer.substr(50'020), 50ms}})},
        {"chunked, with extensions and a trailer", test::CannedAnswer(chunked)},
        {"chunked, cut inside the size lines",
         Script({{chunked.substr(0, 69)}, {chunked.substr(69, 1), 30ms}, {chunked.substr(70), 30ms}})},
        {"to the close", test::CannedAnswer(head + body)},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.script);
        const DownloadResult result = Download(server);
        EXPECT_EQ(result.status, DownloadStatus::Ok) << c.what;
        EXPECT_EQ(result.httpStatus, 200) << c.what;
        EXPECT_EQ(result.bodyBytes, body.size()) << c.what;
        // Comparing inside EXPECT_TRUE keeps 300,000 binary bytes out of the message when the
        // check fails.
        EXPECT_TRUE(ReadBytes(dir_.File("Demo.zq")) == body) << c.what;
        EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"Demo.zq"}) << c.what;
        // Removed so that the next framing cannot pass on the file this one wrote.
        ASSERT_TRUE(platform::RemoveFile(dir_.File("Demo.zq")));
    }
}

TEST_F(DownloadTest, ReplacesAnOlderFileAndAnEmptyBodyGivesAnEmptyFile) {
    WriteBytes(dir_.File("Demo.zq"), "older content");
    // Two scripts for two connections, taken in order: the first download gets "new", the second
    // an empty body.
    LoopbackServer server(std::vector<ConnectionScript>{test::CannedAnswer(WithLength("new")),
                                                        test::CannedAnswer(WithLength(""))});
    ASSERT_TRUE(Download(server).ok());
    EXPECT_EQ(ReadBytes(dir_.File("Demo.zq")), "new");
    ASSERT_TRUE(Download(server).ok());
    EXPECT_TRUE(std::filesystem::exists(dir_.File("Demo.zq")));
    // An empty body is a whole body: it replaces "new" with a file of no bytes and does not count
    // as a failure.
    EXPECT_EQ(std::filesystem::file_size(dir_.File("Demo.zq")), 0u);
    EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"Demo.zq"});
}

TEST_F(DownloadTest, AFailureLeavesNoFileAndTheOlderOneIntact) {
    const std::string body = BinaryBody(100'000);
    const std::string lengthAnswer = WithLength(body);
    // The body travels as a chunk of 40,000 bytes and one of 60,000. The second chunk's data
    // begins 40,073 bytes into the answer, so cutting at 50,000 ends inside it.
    const std::string chunked = ChunkedAnswer(body, {40'000});
    struct Case {
        const char* what;
        ConnectionScript script;
        DownloadStatus status;
        int httpStatus;
    };
    // What separates the statuses is how far the answer got. No byte at all, or a header still
    // open when time runs out, is NoAnswer; a header that the close breaks off is BadAnswer; a
    // body that ends early is Cut. httpStatus stays 0 until the header is whole, so the cut and
    // broken bodies still report 200.
    const std::vector<Case> cases = {
        {"404", test::CannedAnswer(WithLength("no such file", "404 Not Found")), DownloadStatus::HttpError, 404},
        {"301 is not followed",
         test::CannedAnswer("HTTP/1.1 301 Moved Permanently\r\nLocation: /zqc/upload/other\r\nContent-Length: 0\r\n\r\n"),
         DownloadStatus::HttpError, 301},
        {"500 without a length", test::CannedAnswer("HTTP/1.0 500 Oops\r\n\r\nbroken"), DownloadStatus::HttpError, 500},
        {"Content-Length cut short", test::CannedAnswer(lengthAnswer.substr(0, lengthAnswer.size() - 1)),
         DownloadStatus::Cut, 200},
        {"chunked without its last chunk", test::CannedAnswer(chunked.substr(0, chunked.find("\r\n0\r\n") + 2)),
         DownloadStatus::Cut, 200},
        {"chunked cut inside a chunk", test::CannedAnswer(chunked.substr(0, 50'000)), DownloadStatus::Cut, 200},
        {"a body that stalls", Script({{lengthAnswer.substr(0, 60'000)}}, ConnectionScript::End::HoldOpen),
         DownloadStatus::Cut, 200},
        {"a body closed at once", Script({{lengthAnswer.substr(0, 60'000)}}, ConnectionScript::End::CloseAtOnce),
         DownloadStatus::Cut, 200},
        {"a broken chunk size", test::CannedAnswer(ChunkedAnswer("abc", {}).replace(47, 1, "g")),
         DownloadStatus::BadAnswer, 200},
        {"not HTTP", test::CannedAnswer("<html>Demo.zq</html>"), DownloadStatus::BadAnswer, 0},
        {"a header cut off", test::CannedAnswer("HTTP/1.1 200 OK\r\nContent-Le"), DownloadStatus::BadAnswer, 0},
        {"closed without a byte", test::CannedAnswer(""), DownloadStatus::NoAnswer, 0},
        {"never answers", Script({}, ConnectionScript::End::HoldOpen), DownloadStatus::NoAnswer, 0},
        {"a header that never ends", Script({{"HTTP/1.1 200 OK\r\n"}}, ConnectionScript::End::HoldOpen),
         DownloadStatus::NoAnswer, 0},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because the second half of the round removes it.
        WriteBytes(dir_.File("Demo.zq"), "older content");
        LoopbackServer server(c.script);
        const DownloadResult result = Download(server);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.httpStatus, c.httpStatus) << c.what;
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(ReadBytes(dir_.File("Demo.zq")), "older content") << c.what;
        EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"Demo.zq"}) << c.what;

        // Without an older file, no file at all.
        ASSERT_TRUE(platform::RemoveFile(dir_.File("Demo.zq")));
        // A new server plays the same script from its start for the second download.
        LoopbackServer again(c.script);
        EXPECT_EQ(Download(again).status, c.status) << c.what;
        EXPECT_TRUE(DirectoryNames(dir_.Path()).empty()) << c.what;
    }
}

// Each byte comes before the receive limit, so only the limit on the whole
// answer can end a download that would otherwise take ten seconds; a file
// that keeps coming at a fair rate, or comes without a length, is ended by it
// too, and so is one whose header never ends.
TEST_F(DownloadTest, ADownloadNotWholeWithinItsTotalTimeIsCutAndLeavesNothing) {
    const std::string piece(32 * 1024, 'z');
    std::vector<AnswerChunk> trickle(200, AnswerChunk{"x", 50ms});
    trickle.insert(trickle.begin(), AnswerChunk{"HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n", 0ms});
    // Twenty pieces of 32 KiB make 655,360 bytes in about two seconds. That is far below the
    // default 16 MiB, so the size limit cannot be what ends it.
    std::vector<AnswerChunk> steady(20, AnswerChunk{piece, 100ms});
    steady.insert(steady.begin(),
                  AnswerChunk{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(20 * piece.size()) + "\r\n\r\n",
                              0ms});
    // Without a length the body runs to the close, and running out of time must not be taken for
    // that close: the result is Cut, not Ok.
    std::vector<AnswerChunk> endless(20, AnswerChunk{piece, 100ms});
    endless.insert(endless.begin(), AnswerChunk{"HTTP/1.1 200 OK\r\n\r\n", 0ms});
    // Two hundred lines of 8 bytes are 1600 bytes, far below MaxHeadBytes, so time and not size
    // ends this header. No status line has been accepted by then, hence NoAnswer.
    std::vector<AnswerChunk> header(200, AnswerChunk{"X-A: b\r\n", 50ms});
    header.insert(header.begin(), AnswerChunk{"HTTP/1.1 200 OK\r\n", 0ms});
    struct Case {
        const char* what;
        std::vector<AnswerChunk> chunks;
        DownloadStatus status;
    };
    const Case cases[] = {
        {"a trickle", trickle, DownloadStatus::Cut},
        {"a steady large file", steady, DownloadStatus::Cut},
        {"a body without a length that never ends", endless, DownloadStatus::Cut},
        {"a header that never ends", header, DownloadStatus::NoAnswer},
    };
    DownloadLimits limits;
    // Shorter than each of the scripts, the quickest of which takes about two seconds.
    limits.total = 400ms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server(Script(c.chunks));
        const DownloadResult result =
            DownloadFile(Loopback(server.Port()), Quick, kHostfile, Directory(), "Demo.zq", limits);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(DirectoryNames(dir_.Path()).empty());
    }
}

// The answer limit of the other requests is not the download's: a file that
// comes at a fair rate arrives whole though it takes longer than that.
TEST_F(DownloadTest, AFileWithinItsTotalTimeOutlastsTheAnswerLimit) {
    const std::string piece(32 * 1024, 'z');
    // Eight pieces 100 ms apart take about 800 ms, four times the answer limit set below and far
    // within the default total of 150 seconds.
    std::vector<AnswerChunk> chunks(8, AnswerChunk{piece, 100ms});
    chunks.insert(chunks.begin(),
                  AnswerChunk{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(8 * piece.size()) + "\r\n\r\n", 0ms});
    LoopbackServer server(Script(chunks));
    platform::TcpTimeouts timeouts = Quick;
    timeouts.answer = 200ms;

    const DownloadResult result = DownloadFile(Loopback(server.Port()), timeouts, kHostfile, Directory(), "Demo.zq");
    EXPECT_EQ(result.status, DownloadStatus::Ok);
    EXPECT_EQ(ReadBytes(dir_.File("Demo.zq")).size(), 8 * piece.size());
}

// The program ends (main returns, exit runs) while a worker thread that it
// does not wait for is still downloading: the hidden temporary goes too.
// The child is forked before the test server's thread starts: a child forked
// while another thread holds the allocator's lock (AddressSanitizer's has no
// fork handler) waits for it for ever. It learns the server's port by a pipe.
TEST_F(DownloadTest, AProgramThatEndsMidDownloadLeavesNoTemporary) {
    // Taken before the fork, so that parent and child name the same directory.
    const std::string directory = Directory();
    int portPipe[2];
    ASSERT_EQ(::pipe(portPipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(portPipe[1]);
        int port = 0;
        // The child has closed its copy of the write end, so if the parent closes the pipe without
        // sending a port, this read returns 0 instead of blocking. _Exit then leaves without
        // running exit handlers.
        if (::read(portPipe[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) std::_Exit(4);
        const ServerConfig config = Loopback(static_cast<std::uint16_t>(port));
        // The lambda holds copies, since a detached thread must not depend on the variables of
        // this block.
        std::thread([config, directory] { DownloadFile(config, Quick, kHostfile, directory, "Demo.zq"); }).detach();
        // Ends once the temporary is there, as a user closing the window would.
        for (int tries = 0; tries < 300 && DirectoryNames(directory).empty(); ++tries) {
            // Waits 300 times 10 ms at most, about three seconds, so a download that never starts
            // cannot hang the child.
            std::this_thread::sleep_for(10ms);
        }
        // The exit code is worked out before exit begins, while the temporary should still be
        // there; 3 means that none was seen. exit runs the handlers and static destructors but
        // does not destroy the child's copy of the fixture, so the directory stays for the parent
        // to inspect.
        std::exit(DirectoryNames(directory).empty() ? 3 : 0);
    }
    ::close(portPipe[0]);
    // One hundred bytes 50 ms apart last about five seconds, longer than the child waits for the
    // temporary, so the download is still running when the child exits. The first body bytes come
    // along with the header, so the temporary can appear early.
    std::vector<AnswerChunk> trickle(100, AnswerChunk{"x", 50ms});
    trickle.insert(trickle.begin(), AnswerChunk{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst", 0ms});
    LoopbackServer server(Script(trickle));
    const int port = static_cast<int>(server.Port());
    // The outcome is only kept here and asserted after waitpid, so that a failed write does not
    // leave the child unreaped.
    const bool told = ::write(portPipe[1], &port, sizeof port) == static_cast<ssize_t>(sizeof port);
    ::close(portPipe[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(told);
    ASSERT_TRUE(WIFEXITED(status));
    // Without this check the empty directory below would prove nothing, as it would also be empty
    // if no temporary had ever been made.
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the download had begun";
    EXPECT_TRUE(DirectoryNames(dir_.Path()).empty());
}

TEST_F(DownloadTest, ARefusedConnectionIsNotConnected) {
    const DownloadResult result =
        DownloadFile(Loopback(test::UnusedLoopbackPort()), Quick, kHostfile, Directory(), "Demo.zq");
    EXPECT_EQ(result.status, DownloadStatus::NotConnected);
    EXPECT_TRUE(DirectoryNames(dir_.Path()).empty());
}

TEST_F(DownloadTest, ARecordWithDirectoryPartsWritesOnlyInTheDownloadDirectory) {
    // Placed three levels down, so that a name climbing two directories would still land inside
    // the test's own temporary directory.
    const std::string downloads = dir_.File("a/b/downloads");
    std::filesystem::create_directories(downloads);
    for (const std::string file : {"..\\..\\x.zq", "C:\\temp\\x.zq", "../../x.zq"}) {
        LoopbackServer server(test::CannedAnswer(WithLength("text")));
        // Goes through MakeFetchJob because that is where the directory parts are dropped; each of
        // the three files becomes "x.zq". DownloadFile itself refuses a name that still holds a
        // separator.
        const FetchJob job = MakeFetchJob(FetchMode::Download, Loopback(server.Port()), Quick, kHostfile, file,
                                          downloads + "/");
        ASSERT_TRUE(DownloadFile(job.server, job.timeouts, job.hostfile, job.directory, job.name).ok()) << file;
        EXPECT_EQ(job.localPath, downloads + "/x.zq");
        EXPECT_EQ(ReadBytes(job.localPath), "text");
        EXPECT_EQ(DirectoryNames(downloads), std::vector<std::string>{"x.zq"});
        EXPECT_EQ(DirectoryNames(dir_.File("a/b")), std::vector<std::string>{"downloads"});
        EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"a"});
    }
}

TEST_F(DownloadTest, ALinkOfTheFileNameIsReplacedNotFollowed) {
    test::TemporaryDirectory elsewhere;
    WriteBytes(elsewhere.File("victim"), "keep me");
    ASSERT_EQ(::symlink(elsewhere.File("victim").c_str(), dir_.File("Demo.zq").c_str()), 0);
    LoopbackServer server(test::CannedAnswer(WithLength("new")));
    // Renaming over a link replaces the link itself. Opening the target for writing would have
    // followed it and overwritten the other file.
    ASSERT_TRUE(Download(server).ok());
    EXPECT_EQ(ReadBytes(elsewhere.File("victim")), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.File("Demo.zq")));
    EXPECT_EQ(ReadBytes(dir_.File("Demo.zq")), "new");
}

TEST_F(DownloadTest, RefusesATargetOutsideAUsableDirectoryBeforeConnecting) {
    test::TemporaryDirectory current;
    // Relative and empty directories resolve against the current one. Moving into an empty
    // directory makes a stray file visible in the listing at the end.
    const test::ScopedCurrentDirectory inCurrent(current.Path());
    struct Case {
        std::string directory;
        std::string name;
    };
    // The first six cases have a usable directory and a bad name; the last four have a bad
    // directory. Backslash and colon are refused here too, although POSIX allows both in a file
    // name.
    const std::vector<Case> cases = {
        {Directory(), ""},
        {Directory(), "."},
        {Directory(), ".."},
        {Directory(), "sub/Demo.zq"},
        {Directory(), "sub\\Demo.zq"},
        {Directory(), "C:Demo.zq"},
        {"", "Demo.zq"},
        {dir_.Path(), "Demo.zq"},  // no separator: the name would land beside it
        {dir_.File("missing/"), "Demo.zq"},
        {"missing/", "Demo.zq"},
    };
    LoopbackServer server(test::CannedAnswer(WithLength("x")));
    for (const Case& c : cases) {
        const DownloadResult result = DownloadFile(Loopback(server.Port()), Quick, kHostfile, c.directory, c.name);
        EXPECT_EQ(result.status, DownloadStatus::BadTarget) << c.directory << " + " << c.name;
        // The text download needs no name, only the directory.
        const bool usable = c.directory == Directory();
        // The old content shows that a refused text download empties text and does not leave the
        // caller with what was there before.
        std::string text = "stale";
        EXPECT_EQ(DownloadText(Loopback(server.Port()), Quick, kHostfile, c.directory, text).status,
                  usable ? DownloadStatus::Ok : DownloadStatus::BadTarget);
        EXPECT_EQ(text, usable ? "x" : "");
    }
    // Only the text downloads with a usable directory reached the server.
    EXPECT_EQ(server.Served(7, 500ms).size(), 6u);
    EXPECT_TRUE(DirectoryNames(dir_.Path()).empty());
    EXPECT_TRUE(DirectoryNames(current.Path()).empty());
    // Joined without a separator on purpose: this is the neighbouring path that a directory
    // lacking its final slash would have written to.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "Demo.zq"));
}

TEST_F(DownloadTest, AnUnwritableDirectoryIsAFileErrorWithNothingWritten) {
    WriteBytes(dir_.File("Demo.zq"), "older content");
    LoopbackServer server(test::CannedAnswer(WithLength("new")));
    // Mode 0555 still lets the directory be listed and entered, but no entry can be created in it
    // or renamed.
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0555), 0);
    const std::string directory = Directory();
    const std::uint16_t port = server.Port();
    // Root is not bound by the permission bits, so the downloads have to run without its rights
    // for the directory to be unwritable. Both outcomes are joined into the one result the
    // callback returns.
    EXPECT_TRUE(test::RunWithoutRootPrivileges(dir_.Path(), [&] {
        std::string text;
        return DownloadFile(Loopback(port), Quick, kHostfile, directory, "Demo.zq").status ==
                   DownloadStatus::FileError &&
               DownloadText(Loopback(port), Quick, kHostfile, directory, text).status == DownloadStatus::FileError;
    }));
    ::chmod(dir_.Path().c_str(), 0700);
    // Read after the mode is set back to 0700, which also lets the fixture clear the directory
    // away.
    EXPECT_EQ(ReadBytes(dir_.File("Demo.zq")), "older content");
    EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"Demo.zq"});
}

TEST_F(DownloadTest, AFullDiskLeavesNoPartialFile) {
    WriteBytes(dir_.File("Demo.zq"), "older content");
    LoopbackServer server(test::CannedAnswer(WithLength(BinaryBody(200'000))));
    const std::string directory = Directory();
    const std::uint16_t port = server.Port();
    // A file size limit stands in for the full disk: writing fails once 50,000 of the 200,000
    // bytes are in the file. The download must then drop the part already written and leave the
    // older file alone.
    EXPECT_EQ(test::RunWithFileSizeLimit(50'000,
                                         [&] {
                                             return DownloadFile(Loopback(port), Quick, kHostfile, directory, "Demo.zq")
                                                        .status == DownloadStatus::FileError;
                                         }),
              1);
    EXPECT_EQ(ReadBytes(dir_.File("Demo.zq")), "older content");
    EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"Demo.zq"});
}

TEST_F(DownloadTest, ADirectoryOfTheFileNameIsKept) {
    std::filesystem::create_directory(dir_.File("Demo.zq"));
    WriteBytes(dir_.File("Demo.zq/inside"), "kept");
    LoopbackServer server(test::CannedAnswer(WithLength("new")));
    // The body arrives whole and only the last step fails, since a file cannot be renamed over a
    // directory. The temporary has to go in this case as well, which the listing below confirms.
    EXPECT_EQ(Download(server).status, DownloadStatus::FileError);
    EXPECT_EQ(ReadBytes(dir_.File("Demo.zq/inside")), "kept");
    EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"Demo.zq"});
}

TEST_F(DownloadTest, TextComesBackAndTouchesNoFileOfTheDirectory) {
    WriteBytes(dir_.File("Demo.zq"), "older content");
    const char raw[] = "first line\r\nsecond\0line\xE9\0after";
    // The length is given because the text holds zero bytes: built from the pointer alone, it
    // would stop after 18 of its 30 bytes. The 1 taken off is the literal's own terminator.
    const std::string withZero(raw, sizeof raw - 1);
    // Split after five bytes, so the text has to be joined from two chunks, the second of which
    // holds both zero bytes.
    LoopbackServer server(test::CannedAnswer(ChunkedAnswer(withZero, {5})));
    std::string text;
    const DownloadResult result = DownloadText(Loopback(server.Port()), Quick, kHostfile, Directory(), text);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(text, withZero);
    EXPECT_EQ(ReadBytes(dir_.File("Demo.zq")), "older content");
    EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"Demo.zq"});
}

// Download and Copy refuse a body above the limit, whether its length
// announces it (before any file is made) or its bytes pass it; an older file
// of the name is kept.
TEST_F(DownloadTest, ABodyBeyondTheLimitIsTooLargeAndLeavesNothing) {
    const std::string body(5000, 'z');
    struct Case {
        const char* what;
        std::string answer;
        DownloadStatus status;
    };
    // The far beyond case announces 3 GiB, more than a signed 32-bit number holds, and sends two
    // bytes. Only a refusal based on the announced length gives TooLarge there; counting bytes
    // would end in Cut. The chunked case reaches exactly 4999 after two chunks and passes the
    // limit with the single byte of the third.
    const std::vector<Case> cases = {
        {"announced", WithLength(body), DownloadStatus::TooLarge},
        {"announced far beyond, little sent", "HTTP/1.1 200 OK\r\nContent-Length: 3221225472\r\n\r\nzz",
         DownloadStatus::TooLarge},
        {"to the close", "HTTP/1.1 200 OK\r\n\r\n" + body, DownloadStatus::TooLarge},
        {"chunked", ChunkedAnswer(body, {4000, 999}), DownloadStatus::TooLarge},
        {"exactly the limit", WithLength(body.substr(0, 4999)), DownloadStatus::Ok},
        {"an error answer", WithLength("x", "403 Forbidden"), DownloadStatus::HttpError},
    };
    DownloadLimits limits;
    // One byte less than the body, so the whole body is just too large and its first 4999 bytes
    // are just allowed: the limit itself is still accepted.
    limits.maxBytes = 4999;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            LoopbackServer server(test::CannedAnswer(c.answer));
            std::string text = "stale";
            const DownloadResult result =
                DownloadText(Loopback(server.Port()), Quick, kHostfile, Directory(), text, limits);
            EXPECT_EQ(result.status, c.status);
            // On failure the text must be empty, with neither the old content nor the part
            // received before the limit was passed.
            EXPECT_EQ(text, result.ok() ? body.substr(0, 4999) : "");
            EXPECT_TRUE(DirectoryNames(dir_.Path()).empty());
        }
        // Written only after the text download, whose check expects an empty directory.
        WriteBytes(dir_.File("Demo.zq"), "older");
        LoopbackServer server(test::CannedAnswer(c.answer));
        const DownloadResult result =
            DownloadFile(Loopback(server.Port()), Quick, kHostfile, Directory(), "Demo.zq", limits);
        EXPECT_EQ(result.status, c.status);
        // The same limit gives the new bytes for the one case that succeeds and the older file for
        // the others.
        EXPECT_EQ(ReadBytes(dir_.File("Demo.zq")), result.ok() ? body.substr(0, 4999) : "older");
        EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"Demo.zq"});
        ASSERT_TRUE(platform::RemoveFile(dir_.File("Demo.zq")));
    }
}

}  // namespace
}  // namespace zqc
