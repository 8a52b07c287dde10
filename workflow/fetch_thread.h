#pragma once
// The worker's side of a fetch: the download, then the steps that belong to
// the GUI thread (busy indicator, clipboard, paste, message, end of the busy
// state), handed over one by one and in this order.

#include <string>

#include "fetch/fetch_job.h"

namespace zqc {

/// What the worker asks of the GUI thread. Each call returns once the GUI
/// thread has carried it out (ShowMessage: once the box is dismissed).
class FetchSteps {
public:
    virtual ~FetchSteps() = default;
    virtual void ShowBusyWindow(bool hide, const std::string& text) = 0;
    /// False when the clipboard refused the text.
    virtual bool SetClipboardText(const std::string& text) = 0;
    virtual void PasteIntoEditor(const std::string& editorHandle) = 0;
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    /// SetBusy(false).
    virtual void ReleaseBusy() = 0;
};

/// The name of the variable in which the IDE publishes its editor's handle.
inline constexpr const char* EditorHandleVariable = "ZQ_TOOL_Scintilla";

/// Runs one fetch to its end on the calling (worker) thread. Download: the
/// file into the download directory, then the completion or failure message.
/// Copy of a text file: its text up to the first zero byte on the clipboard,
/// no file kept, the paste into the editor named by ZQ_TOOL_Scintilla, then
/// the completion message; on a failure nothing reaches the clipboard or the
/// editor. Copy of another file: a message and no download. Always ends with
/// ReleaseBusy.
void FetchThread(const FetchJob& job, FetchSteps& steps);

}  // namespace zqc
