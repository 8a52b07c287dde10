/*
 * Checks a form, sends it as a create or update request and, when a file goes with it, starts a
 * worker for the upload. Prepare builds the record and runs the checks for both CheckSave and
 * Save, so the two stop on the same rules. Save then keeps a fixed order: the path of the working
 * copy, the request, the worker. A stop before the request sends nothing, while a worker that does
 * not start leaves a record that is already stored.
 */
#include "workflow/save_contribution.h"

#include <algorithm>
#include <optional>

#include "core/common_texts.h"
#include "protocol/protocol_texts.h"
#include "protocol/upload.h"
#include "workflow/upload_thread.h"
#include "workflow/workflow_texts.h"

namespace zqc::workflow {

namespace {

// One shared name is enough to make an identity taken: a new contribution must collide with
// neither the xmlfile nor the hostfile of a listed one.
bool Listed(const ContributionLibrary& library, const ContributionIdentity& identity) {
    return std::any_of(library.Contributions.begin(), library.Contributions.end(), [&](const Contribution& record) {
        return record.xmlfile == identity.xmlfile || record.hostfile == identity.hostfile;
    });
}

Outcome Stop(OutcomeKind kind, std::string title, std::string text) {
    Outcome outcome;
    outcome.kind = kind;
    outcome.title = std::move(title);
    outcome.text = std::move(text);
    return outcome;
}

// An edit that gives the contribution another file (zqc-cli's edit --file).
bool NewFileOfEdit(const SaveInput& input) {
    return input.mode == EditorMode::Edit && !input.values.filePath.empty();
}

// Why the file of the form cannot go, if it cannot.
std::optional<Outcome> FileRefusal(const std::string& path) {
    switch (CheckUploadFile(path)) {
        case UploadFileCheck::Fine: break;
        case UploadFileCheck::TooLarge:
            return Stop(OutcomeKind::BadInput, ProtocolTexts::ErrorTitle(), ProtocolTexts::FileTooLarge());
        case UploadFileCheck::Unreadable:
            return Stop(OutcomeKind::BadInput, ProtocolTexts::ErrorTitle(), ProtocolTexts::FileUnreadable());
    }
    return std::nullopt;
}

// The end of a save request that was not accepted; none when it was.
std::optional<Outcome> SendFailure(const RequestAnswer& answer, const ServerAccess& server) {
    if (answer.notConnected) {
        return Stop(OutcomeKind::NotConnected, CommonTexts::MessageTitle(),
                    ProtocolTexts::NotConnectedTo(server.config));
    }
    // A timeout counts as no answer only while no status was read. Once there is a status, the
    // test below judges by it, whether or not the wait ran out.
    if (answer.status == 0 && answer.timedOut) {
        return Stop(OutcomeKind::NoAnswer, CommonTexts::MessageTitle(), WorkflowTexts::SaveNoAnswer());
    }
    if (!answer.Accepted()) {
        return Stop(OutcomeKind::Refused, ProtocolTexts::ErrorTitle(), ProtocolTexts::SaveRefused(answer.status));
    }
    return std::nullopt;
}

// The working copy that input sends, prepared, and whether its file goes up
// after it; the stop of a failed check.
std::optional<Outcome> Prepare(const SaveInput& input, SelectedContribution& record, bool& uploads) {
    record = ContributionFromForm(input.values, input.mode, input.stamp, input.categoryCode, input.base);
    // An empty stamp is kept away from FreeIdentity, which may have to count on from it as a
    // number. Without a list, the identity that ContributionFromForm gave stays.
    if (input.mode == EditorMode::New && input.listed != nullptr && !input.stamp.empty()) {
        const ContributionIdentity identity = FreeIdentity(*input.listed, input.stamp);
        record.xmlfile = identity.xmlfile;
        record.xmlsubv = identity.xmlsubv;
        record.hostfile = identity.hostfile;
        record.date = identity.date;
    }
    if (const std::optional<TextPair> refusal = SaveCheckMessage(PrepareSave(record))) {
        return Stop(OutcomeKind::BadInput, CommonTexts::MessageTitle(), (*refusal)());
    }
    // Reached only with a form that passed its checks, so uploads is still the caller's false when
    // one of them stops the save.
    uploads = SaveStartsUpload(input.mode, record) || NewFileOfEdit(input);
    // Refused here, the file never leaves a record without it behind.
    return uploads ? FileRefusal(input.values.filePath) : std::nullopt;
}

}  // namespace

std::optional<Outcome> CheckSave(const SaveInput& input) {
    SelectedContribution record;
    bool uploads = false;
    return Prepare(input, record, uploads);
}

// Counts the stamp up by one until neither name is listed: if the identities of "1300000000" and
// "1300000001" are both taken, the result is that of "1300000002". The stamp must be a decimal
// number as soon as its first identity is taken, because std::stoll throws on anything else.
ContributionIdentity FreeIdentity(const ContributionLibrary& listed, std::string stamp) {
    ContributionIdentity identity = NewContributionIdentity(stamp);
    while (Listed(listed, identity)) {
        stamp = std::to_string(std::stoll(stamp) + 1);
        identity = NewContributionIdentity(stamp);
    }
    return identity;
}

SaveResult Save(const SaveInput& input, const ServerAccess& server, const Credentials& credentials, JobSteps& steps) {
    SaveResult result;
    // An alias into the result, so a save that stops early still hands back the record as far as
    // Prepare built it.
    SelectedContribution& record = result.record;
    bool uploads = false;
    if (std::optional<Outcome> stop = Prepare(input, record, uploads)) {
        result.outcome = std::move(*stop);
        return result;
    }
    const bool newFileOfEdit = NewFileOfEdit(input);
    UploadJob job{input.values.filePath, {}, server.config};
    // The path is settled before the request goes out, so that a missing private directory cannot
    // leave a stored record whose file has no way to follow.
    if (uploads) {
        job.copyPath = UploadCopyPath(record.hostfile);
        if (job.copyPath.empty()) {
            result.outcome = Stop(OutcomeKind::Failed, ProtocolTexts::ErrorTitle(), WorkflowTexts::NoPrivateDirectory());
            return result;
        }
    }

    // An edit names its new file only once the server has it: a refused
    // upload leaves the record naming the file the server still holds.
    SelectedContribution sent = record;
    if (newFileOfEdit) sent.file = input.base.file;
    RequestAnswer answer;
    steps.WaitForServer([&] { answer = SendSaveRequest(sent, credentials.password, server.config, server.timeouts); });
    if (std::optional<Outcome> failure = SendFailure(answer, server)) {
        result.outcome = std::move(*failure);
        return result;
    }
    if (!uploads) return result;

    UploadEnd end;
    if (newFileOfEdit) {
        end.withoutFile = WorkflowTexts::ChangedWithoutFile;
        // The second request is needed only when the file's name changes. With new content under
        // the same name, the record sent above already names the right file.
        if (record.file != sent.file) {
            // Everything is captured by value: this runs on the worker, possibly after Save has
            // returned and its references have ended. An accepted request gives a default Outcome,
            // which means Done.
            end.afterAccepted = [record, server, password = credentials.password] {
                const RequestAnswer named = SendSaveRequest(record, password, server.config, server.timeouts);
                return SendFailure(named, server).value_or(Outcome{});
            };
        }
    }
    UploadOptions options;
    options.timeouts = server.timeouts;
    const bool started = steps.StartWorker(
        [job, options, end](JobSteps& worker) { return UploadThread(job, worker, options, end); });
    if (started) {
        result.outcome.kind = OutcomeKind::Started;
        return result;
    }
    // The server has accepted the record by now, so this is PartlyDone and not Failed, whose
    // meaning is that nothing reached the server. The worker's closure took a copy of end, so its
    // withoutFile can still be called here for the second line.
    Outcome& outcome = result.outcome;
    outcome.kind = OutcomeKind::PartlyDone;
    outcome.title = ProtocolTexts::ErrorTitle();
    outcome.reason = WorkflowTexts::WorkerNotStarted();
    outcome.text = outcome.reason + "\n" + end.withoutFile();
    return result;
}

}  // namespace zqc::workflow
