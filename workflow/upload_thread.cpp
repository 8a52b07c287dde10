/*
 * Turns the result of one upload into the Outcome that is both shown to the user and returned. The
 * failures share one builder, which marks them PartlyDone because the record itself is already on
 * the server. The result is judged before the list is reloaded, so the reload also sees what
 * afterAccepted changed.
 */
#include "workflow/upload_thread.h"

#include "core/busy_texts.h"
#include "core/common_texts.h"
#include "protocol/protocol_texts.h"

namespace zqc {

namespace {

Outcome WithoutFile(std::string title, std::string reason, const UploadEnd& end) {
    Outcome outcome;
    outcome.kind = OutcomeKind::PartlyDone;
    outcome.title = std::move(title);
    // Must come before the move below, which leaves reason without a dependable value.
    outcome.text = reason + "\n" + end.withoutFile();
    outcome.reason = std::move(reason);
    return outcome;
}

Outcome EndOf(const UploadJob& job, const UploadResult& result, const UploadEnd& end) {
    switch (result.outcome) {
        case UploadOutcome::NotConnected: {
            Outcome outcome = WithoutFile(CommonTexts::MessageTitle(), ProtocolTexts::NotConnectedTo(job.server), end);
            outcome.notConnected = true;
            return outcome;
        }
        case UploadOutcome::CannotReadFile:
            return WithoutFile(ProtocolTexts::ErrorTitle(), ProtocolTexts::CannotReadFile(), end);
        case UploadOutcome::Sent:
        // A lost connection is judged like a finished send: if the result counts as accepted, it
        // still ends with the thanks.
        case UploadOutcome::ConnectionLost:
            if (!result.Accepted()) {
                return WithoutFile(ProtocolTexts::ErrorTitle(), ProtocolTexts::UploadRefused(result.status), end);
            }
            // Empty by default, and calling an empty std::function throws. A Done from it is
            // dropped in favour of the thanks.
            if (end.afterAccepted) {
                if (Outcome after = end.afterAccepted(); after.kind != OutcomeKind::Done) return after;
            }
            return {OutcomeKind::Done, CommonTexts::MessageTitle(), ProtocolTexts::ThankYou(), {}, false};
    }
    return {};
}

}  // namespace

Outcome UploadThread(const UploadJob& job, JobSteps& steps, const UploadOptions& options, const UploadEnd& end) {
    steps.ShowBusyWindow(false, BusyTexts::Uploading());
    const Outcome outcome = EndOf(job, RunUpload(job, options), end);
    // The record is on the server whatever became of its file: the list shows it.
    steps.ReloadList();
    steps.ShowBusyWindow(true, "");
    steps.ShowMessage(outcome.title, outcome.text);
    steps.ReleaseBusy();
    return outcome;
}

}  // namespace zqc
