/*
 * Checks the multipart upload of a contribution's file, from the request bytes to the cleanup on
 * disk. The first tests fix the request text, its announced length, the private directory for the
 * working copy and the check on the chosen file. The RunUploadTest fixture then runs whole uploads
 * against a scripted loopback server: the source is copied to copyPath, sent between head and
 * tail, the answer is read, and the copy is removed whatever the outcome. Tests set job.server
 * after starting their server, since the port is part of the expected request. The UploadFiles
 * tests cover the file helpers by themselves.
 */
#include "protocol/upload.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/input_file.h"
#include "platform/tests/file_temp_dir.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_environment.h"
#include "protocol/tests/protocol_test_support.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;
using test::ConnectionScript;
using test::LoopbackServer;
using test::TemporaryDirectory;

UploadOptions QuickOptions() {
    UploadOptions options;
    // The limits also bound how long a test can hang when a scripted server holds its connection
    // open.
    options.timeouts = {1000ms, 5000ms};  // loose enough for a loaded machine
    return options;
}

/// Every byte value, over and over, so that a lost, doubled or reordered piece shows.
std::string Binary(std::size_t size) {
    std::string bytes(size, '\0');
    // Since 7 is odd, i * 7 runs through all 256 byte values, and i / 251 shifts the pattern by
    // one every 251 bytes. Without that shift, blocks of 256 bytes would be identical and a
    // swapped pair would go unnoticed: byte 0 is 0, but byte 256 is 1792 + 1, which is 1 in the
    // low eight bits.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

/// A server that reads the whole upload (header and Content-Length bytes),
/// then answers and closes.
ConnectionScript ReadsTheUpload() {
    // Reading the body to its announced length before answering lets a test compare the entire
    // request, and a Content-Length that is too large would leave the server waiting for more.
    ConnectionScript script;
    script.read = ConnectionScript::Read::HeaderAndBody;
    script.readLimit = 20s;
    // The answer has no Content-Length, so its end is marked by the close of the connection.
    script.answer.push_back({"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nFile uploaded", 0ms});
    return script;
}

// Compares long byte strings without printing megabytes on a failure.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    // When one string is a prefix of the other, the reported position is the length of the shorter
    // one, and the two sizes explain the difference.
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at;
}

/// The body of a request: what follows its blank line.
std::string Body(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

// The fixed 198 bytes are the body without path and file: 48 for the opening boundary line, 58 for
// the Content-Disposition line around the path, 42 for the Content-Type line with its blank line,
// and 50 for the tail. With 1000 file bytes and a 30-byte path the length is 1000 + 30 + 198 =
// 1228. Changing the boundary or a part header changes this constant.
TEST(UploadRequest, ContentLengthIsTheFileSizePlusTheCopyPathPlus198) {
    const std::string thirty = "C:\\Users\\ann\\C1300000000.000.b";
    // The expected lengths below are literals that count on 30 bytes, so a miscounted path should
    // fail here and not in the table.
    ASSERT_EQ(thirty.size(), 30u);
    struct Case {
        std::uint64_t fileSize;
        std::string copyPath;
        std::uint64_t length;
    };
    const Case cases[] = {
        {1000, thirty, 1228},
        {0, thirty, 228},
        {0, "", 198},
        // Beyond 4 GiB nothing wraps.
        {std::uint64_t{5} << 30, thirty, (std::uint64_t{5} << 30) + 228},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UploadContentLength(c.fileSize, c.copyPath), c.length) << c.fileSize << " " << c.copyPath;
        const std::string head = UploadRequestHead(Zorqa(), c.copyPath, c.fileSize);
        // The double line break in the search text also requires Content-Length to be the last
        // header.
        EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(c.length) + "\r\n\r\n"), std::string::npos)
            << head;
    }
}

// The path is copied byte for byte: \xE9 stays one byte in the part header and counts as one in
// Content-Length. Converting it to UTF-8 would make it two bytes, and both the text and the length
// would differ.
TEST(UploadRequest, AccentedCopyPathGoesOutUnchangedAroundTheFileBytes) {
    const std::string copyPath = "C:\\Users\\Zo\xE9\\C1300000000.000.bin";
    // The explicit length 6 is needed because the text holds a zero byte, where a plain C string
    // would end after "zq".
    const std::string content("zq\0\xFF\r\n", 6);
    const std::string fixture = ReadFixture("requests_upload_accented.http");

    EXPECT_EQ(UploadRequestHead(Zorqa(), copyPath, content.size()) + content + UploadRequestTail(), fixture);
    // The fixture itself announces its own body's length.
    EXPECT_NE(fixture.find("\r\nContent-Length: " + std::to_string(Body(fixture).size()) + "\r\n"),
              std::string::npos);
}

// With no file bytes, the blank line after the part header is followed directly by the line break
// that opens the closing boundary. The body is then 29 bytes of path plus 198, so Content-Length
// is 227. The boundary in the header lacks the two extra dashes that the body lines put in front
// of it.
TEST(UploadRequest, EmptyFileLeavesThePartHeaderAndTheTwoBoundaryLines) {
    const std::string copyPath = "/home/ann/C1300000000.000.bin";
    const std::string request = UploadRequestHead(Zorqa(), copyPath, 0) + UploadRequestTail();
    const std::string boundary = "-----------------------------306262331012750";
    EXPECT_EQ(Body(request),
              "--" + boundary + "\r\n"
              "Content-Disposition: form-data; name=\"file\"; filename=\"" + copyPath + "\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n"
              "\r\n--" + boundary + "--");
    EXPECT_TRUE(request.starts_with("POST /zqc/zqcupload.php HTTP/1.0\r\nHost: zorqa.example\r\n"
                                    "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n"
                                    "Content-Length: " + std::to_string(Body(request).size()) + "\r\n\r\n"))
        << request;
}

// XDG_CACHE_HOME is used when it holds an absolute path; unset, empty or relative, it gives way to
// ".cache" under HOME. The call has a side effect besides its result: the directory exists
// afterwards, including missing parents such as ".cache".
TEST(UploadCopyPath, PutsTheHostfileInThePrivateWorkDirectory) {
    test::TemporaryDirectory home;
    const test::ScopedEnvironmentVariable homeVariable("HOME", home.Path());
    struct Case {
        const char* name;
        std::optional<std::string> cache;  // XDG_CACHE_HOME
        std::string directory;             // where the copy goes
    };
    const Case cases[] = {
        {"default", std::nullopt, home.Path() + "/.cache/zqc/"},
        {"empty variable", std::string(), home.Path() + "/.cache/zqc/"},
        // A relative setting is not a valid one; it must not put the copy in the current directory.
        {"relative variable", std::string("cache"), home.Path() + "/.cache/zqc/"},
        {"variable", home.Path() + "/xé", home.Path() + "/xé/zqc/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedEnvironmentVariable cache("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ(UploadCopyPath("C1300000000.000.bin"), c.directory + "C1300000000.000.bin");
        struct stat status {};
        // lstat is used because stat would follow a symbolic link and report the directory behind
        // it.
        ASSERT_EQ(::lstat(c.directory.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        // The mask 07777 takes in the set-id and sticky bits, so the mode must be 0700 with
        // nothing extra.
        EXPECT_EQ(status.st_mode & 07777, 0700u);
    }
}

TEST(UploadCopyPath, MakesAnExistingDirectoryPrivateAndRefusesAStrangeOne) {
    test::TemporaryDirectory cache;
    const test::ScopedEnvironmentVariable variable("XDG_CACHE_HOME", cache.Path());
    const std::string directory = cache.Path() + "/zqc";
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    // A directory that is already there is accepted, but group and other lose their access,
    // because the copy may hold a file its owner keeps private.
    EXPECT_EQ(UploadCopyPath("C1.000.bin"), directory + "/C1.000.bin");
    struct stat status {};
    ASSERT_EQ(::stat(directory.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    // A file or a link in its place is not a directory of this user's.
    ASSERT_EQ(::rmdir(directory.c_str()), 0);
    test::WriteBytes(directory, "not a directory");
    // An empty string is the failure result. RunUpload answers an empty copy path with
    // CannotReadFile, so the refusal carries through to the upload.
    EXPECT_EQ(UploadCopyPath("C1.000.bin"), "");
    ASSERT_EQ(::unlink(directory.c_str()), 0);
    // The link leads to a real directory, so following it would find nothing wrong; the refusal
    // has to come from looking at the link itself.
    ASSERT_EQ(::symlink("/tmp", directory.c_str()), 0);
    EXPECT_EQ(UploadCopyPath("C1.000.bin"), "");
}

// The limit is inclusive: MaxUploadBytes passes and one byte more is TooLarge. An empty file is
// accepted, while a directory, a missing path and an empty path are all Unreadable.
TEST(CheckUploadFile, TakesReadableFilesUpToTheLimit) {
    test::TemporaryDirectory dir;
    test::WriteBytes(dir.File("limit.zq"), std::string(MaxUploadBytes, 'x'));
    test::WriteBytes(dir.File("over.zq"), std::string(MaxUploadBytes + 1, 'x'));
    test::WriteBytes(dir.File("empty.zq"), "");
    EXPECT_EQ(CheckUploadFile(dir.File("limit.zq")), UploadFileCheck::Fine);
    EXPECT_EQ(CheckUploadFile(dir.File("empty.zq")), UploadFileCheck::Fine);
    EXPECT_EQ(CheckUploadFile(dir.File("over.zq")), UploadFileCheck::TooLarge);
    EXPECT_EQ(CheckUploadFile(dir.File("missing.zq")), UploadFileCheck::Unreadable);
    EXPECT_EQ(CheckUploadFile(dir.Path()), UploadFileCheck::Unreadable);
    EXPECT_EQ(CheckUploadFile(""), UploadFileCheck::Unreadable);
}

// Shared setup for whole uploads. The copy goes into a directory of its own, so an empty listing
// of profile proves that neither the copy nor a temporary file was left. GoogleTest builds a new
// fixture object for each test, so job starts afresh every time.
class RunUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An accented directory name goes into the part header as it is.
        profile = directory.File("Zo\xE9");
        ASSERT_EQ(::mkdir(profile.c_str(), 0700), 0);
        // The source lies outside profile, which keeps it out of the leftover check.
        job.sourcePath = directory.File("tri rapide.zq");
        job.copyPath = profile + "/C1300000000.000.bin";
    }

    /// The upload request as it must arrive for content.
    std::string Expected(const std::string& content) const {
        // Call this after job.server is set: the head names the server's port, and an earlier call
        // would describe a different request.
        return UploadRequestHead(job.server, job.copyPath, content.size()) + content + UploadRequestTail();
    }

    TemporaryDirectory directory;
    std::string profile;
    // SetUp fills in the two paths; the server is left to the tests, because its port is known
    // only once it listens.
    UploadJob job;
};

TEST_F(RunUploadTest, SendsHeadFileAndTailExactlyAndDeletesTheCopy) {
    struct Case {
        const char* label;
        std::size_t size;
    };
    // The largest is many socket buffers long, so it goes out piece by piece.
    const Case cases[] = {{"empty", 0}, {"1000 bytes", 1000}, {"3 MiB", std::size_t{3} << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string content = Binary(c.size);
        test::WriteBytes(job.sourcePath, content);
        // A new server for each size means that Served(1) holds just this upload's connection.
        LoopbackServer server(ReadsTheUpload());
        job.server = Loopback(server.Port());

        EXPECT_EQ(RunUpload(job, QuickOptions()).outcome, UploadOutcome::Sent);

        const auto served = server.Served(1);
        ASSERT_EQ(served.size(), 1u);
        EXPECT_TRUE(SameBytes(served[0].received, Expected(content)));
        // The client must close by itself, and the lines after this check that the copy is gone
        // while the user's own file is untouched.
        EXPECT_TRUE(served[0].clientClosed);
        EXPECT_TRUE(test::DirectoryNames(profile).empty());
        EXPECT_TRUE(SameBytes(test::ReadBytes(job.sourcePath), content));
    }
}

// The chosen file is the one that was checked: a path swapped for a link to
// another file after the check (as another user of a shared directory could)
// sends nothing, nor does a link the upload was never told of; the copy's
// place is no link either, nor is its directory.
TEST_F(RunUploadTest, SendsOnlyTheFileThatWasCheckedIntoItsOwnDirectory) {
    const std::string secret = directory.File("id_rsa");
    test::WriteBytes(secret, "PRIVATE KEY");
    const std::string elsewhere = directory.File("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    struct Case {
        const char* label;
        bool checkFirst;
        bool swapForLink;
        bool linkedDirectory;
        bool linkAtCopy;
        UploadOutcome outcome;
    };
    const Case cases[] = {
        {"checked, then swapped for a link", true, true, false, false, UploadOutcome::CannotReadFile},
        {"never checked, a link", false, true, false, false, UploadOutcome::CannotReadFile},
        {"the copy's directory swapped for a link", true, false, true, false, UploadOutcome::CannotReadFile},
        {"a link at the copy's place", true, false, false, true, UploadOutcome::Sent},
        {"checked and unchanged", true, false, false, false, UploadOutcome::Sent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Working on a copy of job keeps a changed copyPath from reaching the next case.
        UploadJob run = job;
        // remove deletes a link itself and not its target. It has to come before the write, which
        // could otherwise go through a link left by the previous case and overwrite id_rsa.
        std::filesystem::remove(run.sourcePath);
        test::WriteBytes(run.sourcePath, "content");
        if (c.checkFirst) {
            ASSERT_EQ(CheckUploadFile(run.sourcePath), UploadFileCheck::Fine);
        }
        // The swap comes after the check and keeps the path the same, so comparing names would not
        // notice it.
        if (c.swapForLink) {
            std::filesystem::remove(run.sourcePath);
            std::filesystem::create_symlink(secret, run.sourcePath);
        }
        // The directory behind the link is ordinary and has mode 0700, so the link is the one
        // thing that can cause the refusal.
        if (c.linkedDirectory) {
            const std::string linked = directory.File("linked");
            std::filesystem::remove(linked);
            std::filesystem::create_directory_symlink(elsewhere, linked);
            run.copyPath = linked + "/C1300000000.000.bin";
        }
        // This case still ends in Sent: the link at the copy's place is replaced instead of
        // followed. Following it would write "content" into id_rsa, which the comparison further
        // down would show.
        if (c.linkAtCopy) std::filesystem::create_symlink(secret, run.copyPath);
        LoopbackServer server(ReadsTheUpload());
        run.server = Loopback(server.Port());
        EXPECT_EQ(RunUpload(run, QuickOptions()).outcome, c.outcome);
        if (c.outcome == UploadOutcome::Sent) {
            const auto served = server.Served(1);
            ASSERT_EQ(served.size(), 1u);
            // The 7 is the length of "content".
            EXPECT_EQ(served[0].received,
                      UploadRequestHead(run.server, run.copyPath, 7) + "content" + UploadRequestTail());
        }
        EXPECT_EQ(test::ReadBytes(secret), "PRIVATE KEY");
        EXPECT_TRUE(test::DirectoryNames(profile).empty());
        // The refused directory is checked as well, since a copy made through the link would turn
        // up here and not in profile.
        EXPECT_TRUE(test::DirectoryNames(elsewhere).empty());
    }
}

// The older file is longer than the new one, so overwriting it in place without shortening it
// would leave its tail in the request and break the exact comparison.
TEST_F(RunUploadTest, ReplacesAnOlderFileAtTheCopyPath) {
    test::WriteBytes(job.sourcePath, "new content");
    test::WriteBytes(job.copyPath, "an older file of the same name, longer than the new one");
    LoopbackServer server(ReadsTheUpload());
    job.server = Loopback(server.Port());

    EXPECT_EQ(RunUpload(job, QuickOptions()).outcome, UploadOutcome::Sent);
    const auto served = server.Served(1);
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served[0].received, Expected("new content"));
    EXPECT_TRUE(test::DirectoryNames(profile).empty());
}

// The connection is opened and closed again without a byte sent, so the server counts one
// connection with an empty request. A head sent before the file was known to be readable would
// show up here. The older copy is deleted even though this upload failed.
TEST_F(RunUploadTest, MissingSourceCannotBeReadAndSendsNothing) {
    struct Case {
        const char* label;
        bool olderCopy;
    };
    // An older file at the copy path is not the chosen file: it is not sent either.
    const Case cases[] = {{"no file at the copy path", false}, {"an older file at the copy path", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.olderCopy) test::WriteBytes(job.copyPath, "left from before");
        LoopbackServer server(ReadsTheUpload());
        job.server = Loopback(server.Port());

        EXPECT_EQ(RunUpload(job, QuickOptions()).outcome, UploadOutcome::CannotReadFile);

        const auto served = server.Served(1);
        ASSERT_EQ(served.size(), 1u);
        EXPECT_EQ(served[0].received, "");
        EXPECT_TRUE(served[0].clientClosed);
        EXPECT_TRUE(test::DirectoryNames(profile).empty());
    }
}

// A directory exists at the path, so a test for existence alone would let it through; the failure
// has to come from opening or reading it.
TEST_F(RunUploadTest, SourceThatIsADirectoryCannotBeRead) {
    ASSERT_EQ(::mkdir(job.sourcePath.c_str(), 0700), 0);
    LoopbackServer server(ReadsTheUpload());
    job.server = Loopback(server.Port());

    EXPECT_EQ(RunUpload(job, QuickOptions()).outcome, UploadOutcome::CannotReadFile);
    EXPECT_EQ(server.Served(1).at(0).received, "");
    EXPECT_TRUE(test::DirectoryNames(profile).empty());
}

// The cleanup must not depend on reaching the server: the copy goes, the source stays, and the
// outcome tells this case apart from an unreadable file.
TEST_F(RunUploadTest, NoServerSendsNothingAndDeletesTheCopy) {
    test::WriteBytes(job.sourcePath, "content");
    job.server = Loopback(test::UnusedLoopbackPort());

    EXPECT_EQ(RunUpload(job, QuickOptions()).outcome, UploadOutcome::NotConnected);

    EXPECT_TRUE(test::DirectoryNames(profile).empty());
    EXPECT_EQ(test::ReadBytes(job.sourcePath), "content");
}

TEST_F(RunUploadTest, ServerThatDropsTheConnectionLosesTheUpload) {
    // Far more than the socket buffers can take, so a send meets the reset.
    test::WriteBytes(job.sourcePath, Binary(std::size_t{16} << 20));
    ConnectionScript dropping;
    // The server closes with data still unread. A small file could vanish into the socket buffers
    // and look sent, hence the 16 MiB above.
    dropping.read = ConnectionScript::Read::Nothing;
    dropping.end = ConnectionScript::End::CloseAtOnce;
    LoopbackServer server(dropping);
    job.server = Loopback(server.Port());

    EXPECT_EQ(RunUpload(job, QuickOptions()).outcome, UploadOutcome::ConnectionLost);
    EXPECT_TRUE(test::DirectoryNames(profile).empty());
}

// A receive that fills 2048 bytes may have more behind it, so reading goes on; 5000 bytes make two
// full pieces and one of 904. At exactly 2048 bytes no short piece follows, and the close ends the
// reading. Even with no answer the outcome is Sent, because it describes the request, while the
// answer is reported through the status.
TEST_F(RunUploadTest, ReadsTheAnswerUntilAPieceComesShort) {
    test::WriteBytes(job.sourcePath, "content");
    struct Case {
        const char* label;
        std::vector<test::AnswerChunk> answer;
        ConnectionScript::End end;
    };
    // A server that holds the connection open after answering: the client
    // must stop reading by itself once a receive brings fewer than 2048 bytes.
    const Case cases[] = {
        {"no answer", {}, ConnectionScript::End::Close},
        {"less than a piece", {{"HTTP/1.1 200 OK\r\n\r\nok", 0ms}}, ConnectionScript::End::HoldOpen},
        {"several pieces", {{std::string(5000, 'a'), 0ms}}, ConnectionScript::End::HoldOpen},
        {"exactly one piece, then the close", {{std::string(2048, 'a'), 0ms}}, ConnectionScript::End::Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ConnectionScript script = ReadsTheUpload();
        script.answer = c.answer;
        script.end = c.end;
        LoopbackServer server(script);
        job.server = Loopback(server.Port());

        EXPECT_EQ(RunUpload(job, QuickOptions()).outcome, UploadOutcome::Sent);
        const auto served = server.Served(1);
        ASSERT_EQ(served.size(), 1u);
        EXPECT_EQ(served[0].received, Expected("content"));
        // With HoldOpen the server does not end the exchange, so this shows that the client did.
        EXPECT_TRUE(served[0].clientClosed);
    }
}

// The answer is read as it comes, with no pause between receives: a status
// line that arrives in two pieces is still read whole.
TEST_F(RunUploadTest, StatusLineInTwoPiecesIsReadWhole) {
    test::WriteBytes(job.sourcePath, "content");
    ConnectionScript script = ReadsTheUpload();
    // The first piece is 10 bytes, well below 2048. A client that stopped at this short piece
    // would have just "HTTP/1.1 2" and could not report 201, so an unfinished status line has to
    // outweigh the short-piece rule.
    script.answer = {{"HTTP/1.1 2", 0ms}, {"01 Created\r\n\r\nok", 100ms}};
    script.end = ConnectionScript::End::HoldOpen;
    LoopbackServer server(script);
    job.server = Loopback(server.Port());

    const UploadResult result = RunUpload(job, QuickOptions());
    EXPECT_EQ(result.outcome, UploadOutcome::Sent);
    EXPECT_EQ(result.status, 201);
    const auto served = server.Served(1);
    ASSERT_EQ(served.size(), 1u);
    EXPECT_TRUE(served[0].clientClosed) << "the client stopped reading by itself";
}

// A failed copy must be invisible to whoever reads the target: it keeps its old content whether
// the source is missing or is a directory. The final listing also covers the attempt whose target
// directory does not exist.
TEST(UploadFiles, CopyReplacesTheTargetOrLeavesItAsItWas) {
    TemporaryDirectory directory;
    const std::string source = directory.File("source.bin");
    const std::string target = directory.File("target.bin");
    test::WriteBytes(source, Binary(200'000));
    test::WriteBytes(target, "old");

    ASSERT_TRUE(platform::CopyFileReplacing(source, target));
    EXPECT_TRUE(SameBytes(test::ReadBytes(target), Binary(200'000)));

    // The target is reset to "old" so that a failed copy that emptied or changed it would be seen.
    test::WriteBytes(target, "old");
    EXPECT_FALSE(platform::CopyFileReplacing(directory.File("missing"), target));
    EXPECT_FALSE(platform::CopyFileReplacing(directory.Path(), target));
    EXPECT_EQ(test::ReadBytes(target), "old");
    EXPECT_FALSE(platform::CopyFileReplacing(source, directory.File("no such directory/target.bin")));
    // No temporary copy stays behind.
    EXPECT_EQ(test::DirectoryNames(directory.Path()), (std::vector<std::string>{"source.bin", "target.bin"}));
}

// Success means that no file is at the path afterwards, so a second removal also returns true and
// cleanup can be repeated. A directory is refused, even an empty one.
TEST(UploadFiles, RemoveSucceedsWhenNoFileIsLeft) {
    TemporaryDirectory directory;
    const std::string file = directory.File("copy.bin");
    test::WriteBytes(file, "x");
    EXPECT_TRUE(platform::RemoveFile(file));
    EXPECT_TRUE(test::DirectoryNames(directory.Path()).empty());
    EXPECT_TRUE(platform::RemoveFile(file));
    const std::string subdirectory = directory.File("sub");
    ASSERT_EQ(::mkdir(subdirectory.c_str(), 0700), 0);
    EXPECT_FALSE(platform::RemoveFile(subdirectory));
}

// With full reads, 10,000 bytes arrive as three pieces of 3000 and one of 1000, so the last piece
// covers a partly filled buffer. Open gives a null pointer for a missing path and for a directory.
TEST(UploadFiles, InputFileReadsARegularFilePieceByPiece) {
    TemporaryDirectory directory;
    const std::string path = directory.File("data.bin");
    const std::string content = Binary(10'000);
    test::WriteBytes(path, content);

    const auto file = platform::InputFile::Open(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), content.size());
    std::string read;
    char piece[3000];
    // Read returns a signed count, so both the end of the file at 0 and a negative result stop the
    // loop. An early stop would then show as a size difference.
    for (std::ptrdiff_t got = 0; (got = file->Read(piece, sizeof piece)) > 0;) {
        read.append(piece, static_cast<std::size_t>(got));
    }
    EXPECT_TRUE(SameBytes(read, content));

    EXPECT_EQ(platform::InputFile::Open(directory.File("missing")), nullptr);
    EXPECT_EQ(platform::InputFile::Open(directory.Path()), nullptr);
}

}  // namespace
// Sent and accepted are separate facts: a 413 or 500 still has the outcome Sent, and Accepted() is
// false. Status 0 stands for no usable answer. The last but one case announces 10 bytes and
// delivers 2, so its 201 is not believed, while the 500 without a Content-Length is complete at
// the close.
TEST_F(RunUploadTest, ReportsTheServersStatusAndKeepsTheCopyPrivate) {
    struct Case {
        const char* answer;
        int status;
        bool accepted;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 200, true},
        {"HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\n\r\n", 413, false},
        {"HTTP/1.0 500 Internal Server Error\r\n\r\n", 500, false},
        {"", 0, false},
        // An answer that ends before it is whole says nothing of the file.
        {"HTTP/1.1 201 Created\r\nContent-Length: 10\r\n\r\nok", 0, false},
        {"HTTP/1.1 201 Created\r\nContent-", 0, false},
    };
    test::WriteBytes(job.sourcePath, "Debug 1\r\n");
    // The source is made readable to everyone, so the 0600 found on the copy cannot have been
    // taken over from it.
    ASSERT_EQ(::chmod(job.sourcePath.c_str(), 0644), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ConnectionScript script = ReadsTheUpload();
        // The answer comes late, so that the copy can be looked at meanwhile.
        script.answer = {{c.answer, std::chrono::milliseconds(300)}};
        LoopbackServer server(script);
        job.server = Loopback(server.Port());
        // RunUpload blocks until the answer is in, so it runs on a second thread while this one
        // inspects the copy. That thread reads job through this, so job must not change before
        // get(). If an assertion leaves the test early, the destructor of the future from
        // std::async waits for the upload to end.
        auto upload = std::async(std::launch::async, [this] { return RunUpload(job, QuickOptions()); });
        ASSERT_FALSE(server.FirstRequest().empty());
        struct stat status {};
        // The copy has to exist while the answer is pending, and its permission bits are compared
        // without the special bits.
        ASSERT_EQ(::stat(job.copyPath.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        // get() waits for the upload to finish; looking for leftovers before it could still find
        // the copy.
        const UploadResult result = upload.get();
        EXPECT_EQ(result.outcome, UploadOutcome::Sent);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.Accepted(), c.accepted);
        EXPECT_TRUE(test::DirectoryNames(profile).empty());
    }
}

// An empty copy path is what UploadCopyPath returns when it refuses a directory. The upload must
// stop there instead of sending the source directly or choosing another place for the copy, so the
// server receives nothing and the listing shows just the two entries made by the test.
TEST_F(RunUploadTest, NoCopyPathSendsNothing) {
    test::WriteBytes(job.sourcePath, "Debug 1\r\n");
    LoopbackServer server(ReadsTheUpload());
    job.server = Loopback(server.Port());
    job.copyPath.clear();
    EXPECT_EQ(RunUpload(job, QuickOptions()).outcome, UploadOutcome::CannotReadFile);
    EXPECT_TRUE(server.Served(1)[0].received.empty());
    EXPECT_EQ(test::DirectoryNames(directory.Path()), (std::vector<std::string>{"Zo\xE9", "tri rapide.zq"}));
}

}  // namespace zqc
