// A Copy on Windows (Wine will do) from the loopback server into a Win32 EDIT
// control that stands in for the IDE's Scintilla window: the worker's steps
// with the real clipboard and the real WM_PASTE, run on the thread that owns
// the control as the GUI thread does.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/tests/text_pair_checks.h"
#include "platform/clipboard.h"
#include "platform/editor_paste.h"
#include "platform/tests/file_temp_dir.h"
#include "protocol/tests/protocol_test_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_environment.h"
#include "workflow/fetch_thread.h"

namespace zqc {
namespace {

// The desktop's clipboard and paste; the windows of the program are left out.
class SystemSteps final : public JobSteps {
public:
    std::vector<std::string> messages;

    void ShowBusyWindow(bool, const std::string&) override {}
    bool SetClipboardText(const std::string& text) override { return platform::PutTextOnClipboard(text); }
    void PasteIntoEditor(const std::string& editorHandle) override {
        platform::PasteIntoEditor(editorHandle, nullptr);
    }
    void ShowMessage(const std::string&, const std::string& text) override { messages.push_back(text); }
    void ReloadList() override {}
    void ReleaseBusy() override { messages.push_back("released"); }
    void WaitForServer(const std::function<void()>& exchange) override { exchange(); }
    bool StartWorker(std::function<Outcome(JobSteps&)>) override { return false; }
};

std::string Answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

/// The control's text as UTF-16, independent of this machine's code page.
std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

class EditorPasteTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 300, 100, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        if (editor != nullptr) ::DestroyWindow(editor);
    }

    std::string Handle() const { return std::to_string(reinterpret_cast<std::uintptr_t>(editor)); }

    /// Copies the stored file of a record named file, served as body, with
    /// ZQ_TOOL_Scintilla set to handle.
    void Copy(const std::string& file, const std::string& body, const std::optional<std::string>& handle) {
        test::ScopedEnvironmentVariable variable(EditorHandleVariable, handle);
        test::LoopbackServer server(test::CannedAnswer(Answer(body)));
        const FetchJob job =
            MakeFetchJob(FetchMode::Copy, Loopback(server.Port()), Quick, "C7.000.zq", file, downloads.Path() + "\\");
        FetchThread(job, steps);
    }

    test::LanguageScope english{LanguageEnglish};
    test::TemporaryDirectory downloads;
    SystemSteps steps;
    HWND editor = nullptr;
};

TEST_F(EditorPasteTest, TheCopiedFileLandsInTheEditorByteForByte) {
    // 0xE9 is é in Windows-1252, 0x80 the euro sign.
    Copy("Demo.zq", "Debug \"caf\xE9 \x80\"\r\nEnd", Handle());
    EXPECT_EQ(TextOf(editor), L"Debug \"caf\u00E9 \u20AC\"\r\nEnd");
    EXPECT_EQ(steps.messages, (std::vector<std::string>{"Memory copy is complete", "released"}));
    EXPECT_TRUE(test::DirectoryNames(downloads.Path()).empty()) << "a Copy keeps no file";
}

TEST_F(EditorPasteTest, AHandleThatNamesNoEditorPastesNothing) {
    HWND gone = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(gone, nullptr);
    const std::string goneHandle = std::to_string(reinterpret_cast<std::uintptr_t>(gone));
    ::DestroyWindow(gone);
    struct Case {
        const char* name;
        std::optional<std::string> handle;
    };
    const Case cases[] = {
        {"unset", std::nullopt}, {"zero", "0"}, {"garbage", "zq#12"}, {"digits then garbage", Handle() + "x"},
        {"a window that is gone", goneHandle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.messages.clear();
        Copy("Demo.zq", "Debug 1", c.handle);
        EXPECT_EQ(TextOf(editor), L"");
        // The Copy ends as usual all the same.
        EXPECT_EQ(steps.messages, (std::vector<std::string>{"Memory copy is complete", "released"}));
    }
}

}  // namespace
}  // namespace zqc
