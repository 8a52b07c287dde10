#include "protocol/upload_thread.h"

#include "core/busy_texts.h"
#include "core/common_texts.h"
#include "protocol/protocol_texts.h"

namespace zqc {

void UploadThread(const UploadJob& job, UploadSteps& steps, const UploadOptions& options) {
    steps.ShowBusyWindow(false, BusyTexts::Uploading());
    const UploadResult result = RunUpload(job, options);
    switch (result.outcome) {
        case UploadOutcome::NotConnected:
            steps.ShowBusyWindow(true, "");
            steps.ShowMessage(CommonTexts::MessageTitle(), ProtocolTexts::NotConnectedTo(job.server));
            break;
        case UploadOutcome::CannotReadFile:
            // Nothing reached the server's files: the list would not change.
            steps.ShowBusyWindow(true, "");
            steps.ShowMessage(ProtocolTexts::ErrorTitle(), ProtocolTexts::CannotReadFile());
            break;
        case UploadOutcome::Sent:
        case UploadOutcome::ConnectionLost:
            // The list shows what the server holds, whether it took the file or not.
            steps.ReloadList();
            steps.ShowBusyWindow(true, "");
            if (result.Accepted()) {
                steps.ShowMessage(CommonTexts::MessageTitle(), ProtocolTexts::ThankYou());
            } else {
                steps.ShowMessage(ProtocolTexts::ErrorTitle(), ProtocolTexts::UploadRefused(result.status));
            }
            break;
    }
    steps.ReleaseBusy();
}

}  // namespace zqc
