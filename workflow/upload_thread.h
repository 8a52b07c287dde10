#pragma once
// The upload worker's run: the upload itself, then the steps that belong to
// the window (busy indicator, list reload, message, end of the busy state),
// handed over one by one and in this order.

#include <functional>

#include "core/text_pair.h"
#include "protocol/upload.h"
#include "workflow/job_steps.h"
#include "workflow/outcome.h"
#include "workflow/workflow_texts.h"

namespace zqc {

/// What an upload's end says and does beyond the upload's own messages.
struct UploadEnd {
    /// The line after the reason when the file did not reach the server.
    TextPair withoutFile = WorkflowTexts::CreatedWithoutFile;
    /// Runs once the server took the file, before the reload; an outcome other
    /// than Done is the upload's end.
    std::function<Outcome()> afterAccepted;
};

/// Runs one upload to its end on the calling (worker) thread: the file goes
/// out (its working copy deleted in every outcome), then the list is reloaded
/// whatever happened, since the record was created before; a file the server
/// took ends with the thanks, any failure with its reason and end.withoutFile.
/// Always ends with ReleaseBusy, and returns what it told.
Outcome UploadThread(const UploadJob& job, JobSteps& steps, const UploadOptions& options = {},
                     const UploadEnd& end = {});

}  // namespace zqc
