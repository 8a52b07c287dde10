#include "cli/cli_contribute.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "cli/cli_texts.h"
#include "cli/cli_usage.h"
#include "core/text.h"
#include "protocol/list.h"
#include "protocol/protocol_texts.h"
#include "protocol/remove.h"
#include "protocol/upload.h"
#include "ui/main/selection.h"

namespace zqc::cli {

namespace {

void Say(std::ostream& err, const std::string& message) { err << Cp1252ToUtf8(message) << '\n'; }

// ExitOk, or the exit status of a failed load with its message said.
int LoadList(ContributionLibrary& library, const ServerConfig& server, const CliEnvironment& environment,
             std::ostream& err) {
    CopyCategoryTable(library.categories);
    const ListLoadOutcome load = LoadContributionList(library, server, environment.timeouts);
    if (load != ListLoadResult::Loaded) err << ListFailureLine(load, server) << '\n';
    return ListLoadExitStatus(load);
}

bool Listed(const ContributionLibrary& library, const ContributionIdentity& identity) {
    return std::any_of(library.Contributions.begin(), library.Contributions.end(), [&](const Contribution& record) {
        return record.xmlfile == identity.xmlfile || record.hostfile == identity.hostfile;
    });
}

// The server keys a create on xmlfile: two adds in the same second by the same
// user would have the second replace the first, so a taken stamp moves on.
ContributionIdentity FreeIdentity(const ContributionLibrary& library, std::string stamp) {
    ContributionIdentity identity = NewContributionIdentity(stamp);
    while (Listed(library, identity)) {
        stamp = std::to_string(std::stoll(stamp) + 1);
        identity = NewContributionIdentity(stamp);
    }
    return identity;
}

// The exit status of a request that was not accepted, its message said; none
// when the server accepted it.
std::optional<int> Failure(const RequestAnswer& answer, std::string (*refused)(int), const ServerConfig& server,
                           std::ostream& err) {
    if (answer.notConnected) {
        err << NotConnectedLine(server) << '\n';
        return ExitNotConnected;
    }
    if (!answer.Accepted()) {
        Say(err, refused(answer.status));
        return ExitRefused;
    }
    return std::nullopt;
}

// message is UTF-8.
int UploadFailed(std::ostream& err, const std::string& message, const std::string& xmlfile, int exitStatus) {
    err << message << '\n';
    Say(err, CliTexts::CreatedWithoutFile(xmlfile));
    return exitStatus;
}

}  // namespace

int RunAdd(const NewContribution& contribution, const Credentials& credentials, const ServerConfig& server,
           const CliEnvironment& environment, std::ostream& out, std::ostream& err) {
    EditorValues values = contribution.values;
    values.user = credentials.user;
    const std::string stamp =
        environment.contributionStamp ? environment.contributionStamp() : CurrentContributionStamp();
    SelectedContribution selected =
        ContributionFromEditor(values, EditorMode::New, stamp, contribution.categoryCode, SelectedContribution{});

    if (const auto message = SaveCheckMessage(PrepareSave(selected))) {
        Say(err, (*message)());
        return ExitUsage;
    }
    const bool uploads = SaveStartsUpload(EditorMode::New, selected);
    if (uploads) {
        // Refused here, the file never leaves a record without its file behind.
        switch (CheckUploadFile(values.filePath)) {
            case UploadFileCheck::Fine: break;
            case UploadFileCheck::TooLarge: Say(err, ProtocolTexts::FileTooLarge()); return ExitUsage;
            case UploadFileCheck::Unreadable: Say(err, ProtocolTexts::FileUnreadable()); return ExitUsage;
        }
    }

    ContributionLibrary library;
    if (const int status = LoadList(library, server, environment, err); status != ExitOk) return status;
    ContributionIdentity identity = FreeIdentity(library, stamp);
    selected.xmlfile = identity.xmlfile;
    selected.xmlsubv = identity.xmlsubv;
    selected.hostfile = identity.hostfile;
    selected.date = identity.date;

    std::string copyPath;
    if (uploads) {
        copyPath = UploadCopyPath(selected.hostfile);
        if (copyPath.empty()) {
            Say(err, CliTexts::NoPrivateDirectory());
            return ExitRefused;
        }
    }

    const RequestAnswer saved = SendSaveRequest(selected, credentials.password, server, environment.timeouts);
    if (const auto failed = Failure(saved, ProtocolTexts::SaveRefused, server, err)) return *failed;

    if (uploads) {
        UploadOptions options;
        options.timeouts = environment.timeouts;
        const UploadResult sent = RunUpload(UploadJob{values.filePath, copyPath, server}, options);
        switch (sent.outcome) {
            case UploadOutcome::NotConnected:
                return UploadFailed(err, NotConnectedLine(server), selected.xmlfile, ExitNotConnected);
            case UploadOutcome::CannotReadFile:
                return UploadFailed(err, Cp1252ToUtf8(ProtocolTexts::CannotReadFile()), selected.xmlfile, ExitRefused);
            case UploadOutcome::ConnectionLost:
            case UploadOutcome::Sent:
                if (!sent.Accepted()) {
                    return UploadFailed(err, Cp1252ToUtf8(ProtocolTexts::UploadRefused(sent.status)), selected.xmlfile,
                                        ExitRefused);
                }
                break;
        }
    }
    out << EscapeField(selected.xmlfile) << '\t' << EscapeField(selected.hostfile) << '\n';
    out.flush();
    return ExitOk;
}

int RunRemove(const std::string& xmlfile, const Credentials& credentials, const ServerConfig& server,
              const CliEnvironment& environment, std::ostream& err) {
    ContributionLibrary library;
    if (const int status = LoadList(library, server, environment, err); status != ExitOk) return status;
    const auto record = std::find_if(library.Contributions.begin(), library.Contributions.end(),
                                     [&](const Contribution& c) { return c.xmlfile == xmlfile; });
    if (record == library.Contributions.end()) {
        Say(err, CliTexts::NotInList(xmlfile));
        return ExitRefused;
    }
    SelectedContribution selected;
    CopyToSelected(*record, selected);
    const RequestAnswer removed =
        SendRemoveRequest(selected, credentials.user, credentials.password, server, environment.timeouts);
    return Failure(removed, ProtocolTexts::RemovalRefused, server, err).value_or(ExitOk);
}

}  // namespace zqc::cli
