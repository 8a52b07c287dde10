#pragma once
// The upload worker's run: the upload itself, then the steps that belong to
// the GUI thread (busy indicator, list reload, message, end of the busy
// state), handed over one by one and in this order.

#include <string>

#include "protocol/upload.h"

namespace zqc {

/// What the upload worker asks of the GUI thread. Each call returns once the
/// GUI thread has carried it out (ShowMessage: once the box is dismissed).
class UploadSteps {
public:
    virtual ~UploadSteps() = default;
    virtual void ShowBusyWindow(bool hide, const std::string& text) = 0;
    /// LoadContributionList.
    virtual void ReloadList() = 0;
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    /// SetBusy(false) and the focus to the contribution list.
    virtual void ReleaseBusy() = 0;
};

/// Runs one upload to its end on the calling (worker) thread: the file goes
/// out (its working copy deleted in every outcome); a file the server took
/// ends with the list reloaded and the thanks, a refusal with the list
/// reloaded and the refusal told, an unreadable file or no connection with
/// their messages. Always ends with ReleaseBusy.
void UploadThread(const UploadJob& job, UploadSteps& steps, const UploadOptions& options = {});

}  // namespace zqc
