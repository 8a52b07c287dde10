#pragma once
// The worker's side of a fetch: the download, then the steps that belong to
// the window (busy indicator, clipboard, paste, message, end of the busy
// state), handed over one by one and in this order.

#include "fetch/fetch_job.h"
#include "workflow/job_steps.h"

namespace zqc {

/// The name of the variable in which the IDE publishes its editor's handle.
inline constexpr const char* EditorHandleVariable = "ZQ_TOOL_Scintilla";

/// Runs one fetch to its end on the calling (worker) thread. Download: the
/// file into the download directory, then the completion or failure message.
/// Copy of a text file: its text up to the first zero byte on the clipboard,
/// no file kept, the paste into the editor named by ZQ_TOOL_Scintilla, then
/// the completion message; on a failure nothing reaches the clipboard or the
/// editor, and the message names the reason. Copy of another file: a message
/// and no download. Always ends with ReleaseBusy, and returns what it told
/// (a failed download with its reason, and whether it found no server).
Outcome FetchThread(const FetchJob& job, JobSteps& steps);

}  // namespace zqc
