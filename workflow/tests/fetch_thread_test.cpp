// The worker's run of a fetch against a loopback server: which steps it hands
// to the GUI thread, in which order, and what it leaves on disk.

#include "workflow/fetch_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/language.h"
#include "core/tests/text_pair_checks.h"
#include "platform/tests/file_temp_dir.h"
#include "protocol/tests/protocol_test_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_environment.h"
#include "workflow/tests/recorded_steps.h"

namespace zqc {
namespace {

namespace fs = std::filesystem;

// Content-Length is taken from the string's size, so a body with a zero byte inside is announced
// in full: "ab\0cd" built with length 5 gives 5.
std::string Answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sorted because directory_iterator gives entries in no specified order, which would make a
// comparison of several names unstable.
std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test an empty download directory, English texts, a known editor handle and a recorder
// that stands in for the window.
class FetchThreadTest : public ::testing::Test {
protected:
    FetchJob Job(FetchMode mode, std::uint16_t port, const std::string& file) {
        // The separator is added here because these tests build the job directly and do not pass
        // through Fetch, which would add it with WithSeparator.
        return MakeFetchJob(mode, Loopback(port), Quick, "C1.000.zq", file, downloads.Path() + "/");
    }

    test::LanguageScope english{LanguageEnglish};
    test::TemporaryDirectory downloads;
    // FetchThread reads the handle from the environment when it pastes, so this value has to come
    // back in the "paste: 12345" step.
    test::ScopedEnvironmentVariable editor{EditorHandleVariable, std::string("12345")};
    test::RecordedSteps recorded;
};

TEST_F(FetchThreadTest, DownloadRunsItsStepsInOrder) {
    test::LoopbackServer server(test::CannedAnswer(Answer("abc")));
    const FetchJob job = Job(FetchMode::Download, server.Port(), "Demo.zq");
    FetchThread(job, recorded);
    // The whole list is compared, which also proves that a download touches neither the clipboard
    // nor the editor.
    EXPECT_EQ(recorded.steps, (std::vector<std::string>{
                                  "show busy: Loading in progress ......",
                                  "hide busy",
                                  "message Information: finished downloading the file " + job.localPath,
                                  "release busy",
                              }));
    EXPECT_EQ(Names(fs::path(downloads.Path())), std::vector<std::string>{"Demo.zq"});
}

TEST_F(FetchThreadTest, CopyRunsItsStepsInOrderAndKeepsNoFile) {
    // The explicit length of 5 keeps the bytes after the zero; built from the literal alone, the
    // string would end at "ab" and the cut would go untested.
    test::LoopbackServer server(test::CannedAnswer(Answer(std::string("ab\0cd", 5))));
    FetchThread(Job(FetchMode::Copy, server.Port(), "Demo.zq"), recorded);
    // The clipboard is filled before the busy window hides, and the paste comes after it: the
    // editor can only paste what is already there.
    EXPECT_EQ(recorded.steps, (std::vector<std::string>{
                                  "show busy: Loading in progress ......",
                                  "clipboard: ab",
                                  "hide busy",
                                  "paste: 12345",
                                  "message Information: Memory copy is complete",
                                  "release busy",
                              }));
    EXPECT_TRUE(Names(fs::path(downloads.Path())).empty());
}

// Runs each way a fetch can fail through the same checks: the busy window is hidden, the message
// comes next, the busy state ends last, and no file stays behind.
TEST_F(FetchThreadTest, FailuresSkipTheClipboardAndThePaste) {
    struct Case {
        const char* name;
        FetchMode mode;
        std::string answer;
        bool clipboardTakes;
        std::string message;
        std::string reason;  // of a failed download, after its path
    };
    const std::string failed = "message Error: Unable To download the file ";
    const Case cases[] = {
        {"download 404", FetchMode::Download, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", true, failed,
         " (HTTP status 404)"},
        {"copy 500", FetchMode::Copy, "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", true, failed,
         " (HTTP status 500)"},
        {"copy garbage", FetchMode::Copy, "no http here", true, failed, " (unreadable answer from the server)"},
        {"clipboard refuses", FetchMode::Copy, Answer("text"), false,
         "message Error: Unable to copy the text in memory", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LoopbackServer server(test::CannedAnswer(c.answer));
        const FetchJob job = Job(c.mode, server.Port(), "Demo.zq");
        // The recorder belongs to the fixture and outlives a case, so the steps of the case before
        // must go first.
        recorded.steps.clear();
        recorded.clipboardTakes = c.clipboardTakes;
        FetchThread(job, recorded);
        // Stops the test before the size() - 3 below could wrap around on a shorter list.
        ASSERT_GE(recorded.steps.size(), 3u);
        EXPECT_EQ(recorded.steps.front(), "show busy: Loading in progress ......");
        // The local path is known only once the job exists, so a failed download's message is put
        // together here; the clipboard case holds its full text in the table.
        const std::string expected = c.message == failed ? failed + job.localPath + c.reason : c.message;
        EXPECT_EQ(recorded.steps[recorded.steps.size() - 2], expected);
        EXPECT_EQ(recorded.steps[recorded.steps.size() - 3], "hide busy");
        EXPECT_EQ(recorded.steps.back(), "release busy");
        // Only the paste is looked for, because the case of the refusing clipboard does record a
        // "clipboard: text" step before its message.
        EXPECT_TRUE(std::none_of(recorded.steps.begin(), recorded.steps.end(),
                                 [](const std::string& step) { return step.rfind("paste", 0) == 0; }));
        EXPECT_TRUE(Names(fs::path(downloads.Path())).empty());
    }
}

// The refusal comes before the busy window is shown, so there is no show or hide step, yet the
// busy state must still be released.
TEST_F(FetchThreadTest, CopyOfAFileThatIsNotTextOnlySaysSo) {
    test::LoopbackServer server(test::CannedAnswer(Answer("PK")));
    FetchThread(Job(FetchMode::Copy, server.Port(), "archive.rar"), recorded);
    EXPECT_EQ(recorded.steps,
              (std::vector<std::string>{
                  "message Information: This file is not a text file : it can not be copied in memory, download it.",
                  "release busy",
              }));
    // An empty result shows that the canned "PK" answer was never asked for.
    EXPECT_TRUE(server.Served(0, std::chrono::milliseconds(100)).empty());
}

TEST_F(FetchThreadTest, MessagesFollowTheLanguage) {
    // Takes over from the fixture's English scope for the rest of this test.
    const test::LanguageScope french(LanguageFrench);
    test::LoopbackServer server(test::CannedAnswer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    const FetchJob job = Job(FetchMode::Download, server.Port(), "Demo.zq");
    FetchThread(job, recorded);
    // Guards the indexing below; a failed download has exactly four steps: show, hide, message,
    // release.
    ASSERT_EQ(recorded.steps.size(), 4u);
    EXPECT_EQ(recorded.steps[0], "show busy: Chargement en cours ......");
    // The texts are Windows-1252, where \xE9 is an accented e. The literal is split after the
    // second one because a hex escape takes in every hex digit that follows, and the c of
    // "charger" is one.
    EXPECT_EQ(recorded.steps[2], "message Erreur: Impossible de t\xE9l\xE9" "charger le fichier " + job.localPath +
                                  " (statut HTTP 404)");
}

}  // namespace
}  // namespace zqc
