// The upload worker's run against a loopback server: which steps it hands to
// the GUI thread, in which order, and that no working copy is left.

#include "protocol/server_config.h"
#include "workflow/upload_thread.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/tests/text_pair_checks.h"
#include "platform/tests/file_temp_dir.h"
#include "protocol/tests/protocol_test_support.h"
#include "tests/support/loopback_server.h"
#include "workflow/tests/recorded_steps.h"

namespace zqc {
namespace {

// Prepares a real source file and an otherwise empty directory for the working copy, so that an
// empty listing of copies after a run proves the copy was deleted.
class UploadThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        job.sourcePath = directory.File("tri rapide.zq");
        test::WriteBytes(job.sourcePath, "Debug 1\r\n");
        copies = directory.File("private");
        // The directory is created here with access for its owner alone; an ASSERT, since no test
        // could say anything useful without it.
        ASSERT_EQ(::mkdir(copies.c_str(), 0700), 0);
        job.copyPath = copies + "/C1300000000.000.bin";
        options.timeouts = Quick;
        // Without a pause the tests do not spend real time waiting around the answer.
        options.answerPause = std::chrono::milliseconds(0);
    }

    // Serves one upload with the given raw answer and returns the recorded steps. The server reads
    // header and body before it answers, so a refusal cannot cut the request short. No UploadEnd
    // is passed, so the default text about the missing file applies.
    std::vector<std::string> Run(const std::string& answer) {
        test::ConnectionScript script;
        script.read = test::ConnectionScript::Read::HeaderAndBody;
        script.answer = {{answer, std::chrono::milliseconds(0)}};
        test::LoopbackServer server(script);
        job.server = Loopback(server.Port());
        test::RecordedSteps recorded;
        UploadThread(job, recorded, options);
        return recorded.steps;
    }

    test::LanguageScope english{LanguageEnglish};
    test::TemporaryDirectory directory;
    std::string copies;
    UploadJob job;
    UploadOptions options;
};

// The list is reloaded before the thanks, so the new contribution is already shown when the
// message box opens.
TEST_F(UploadThreadTest, ATakenFileReloadsHidesThanksThenReleases) {
    EXPECT_EQ(Run("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"),
              (std::vector<std::string>{"show busy: File upload in progress ....", "reload", "hide busy",
                                        "message Information: Thank you For this contribution", "release busy"}));
    EXPECT_TRUE(test::DirectoryNames(copies).empty());
}

// Covers two refusing statuses and an empty answer, which is told as no answer from the server.
// The message always has a second line, because the record itself was created before the upload.
TEST_F(UploadThreadTest, ARefusalIsToldAfterTheReloadAndNeverThanked) {
    for (const auto& [answer, text] : std::vector<std::pair<std::string, std::string>>{
             {"HTTP/1.1 413 Payload Too Large\r\n\r\n", "The server refused the file of the contribution (status 413)"},
             {"HTTP/1.1 500 Oops\r\n\r\n", "The server refused the file of the contribution (status 500)"},
             {"", "The server refused the file of the contribution (no answer from the server)"},
         }) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(Run(answer), (std::vector<std::string>{"show busy: File upload in progress ....", "reload",
                                                         "hide busy",
                                                         "message Error: " + text +
                                                             "\nThe contribution was created without its file",
                                                         "release busy"}));
        EXPECT_TRUE(test::DirectoryNames(copies).empty());
    }
}

// The record was created before: the list shows it without its file.
TEST_F(UploadThreadTest, AnUnreadableFileOrNoServerIsToldAfterAReload) {
    test::LoopbackServer server(test::CannedAnswer("HTTP/1.1 200 OK\r\n\r\n"));
    struct Case {
        const char* name;
        std::string source;
        std::uint16_t port;
        std::string message;
    };
    // A port on which nothing listens, so that the connection itself fails.
    const std::uint16_t unused = test::UnusedLoopbackPort();
    // The first case keeps a working server so that only the missing file can fail it. The second
    // copies job.sourcePath while the table is built, so it still names the existing file after
    // the loop has put gone.zq into the job.
    const Case cases[] = {
        {"file gone", directory.File("gone.zq"), server.Port(), "message Error: Impossible To Read file"},
        {"no server", job.sourcePath, unused,
         "message Information: Unable To connect To the server\n" + ServerAddressText(Loopback(unused))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job.sourcePath = c.source;
        job.server = Loopback(c.port);
        test::RecordedSteps recorded;
        UploadThread(job, recorded, options);
        // Both cases share every step but the message: even with nothing uploaded, the list is
        // reloaded and the busy state released.
        EXPECT_EQ(recorded.steps,
                  (std::vector<std::string>{"show busy: File upload in progress ....", "reload", "hide busy",
                                            c.message + "\nThe contribution was created without its file",
                                            "release busy"}));
        EXPECT_TRUE(test::DirectoryNames(copies).empty());
    }
}

}  // namespace
}  // namespace zqc
