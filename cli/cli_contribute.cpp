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

// ExitOk with the listed record of xmlfile copied into selected, or the exit
// status of a failed load or of a list without it, its message said.
int LoadListed(const std::string& xmlfile, const ServerConfig& server, const CliEnvironment& environment,
               std::ostream& err, SelectedContribution& selected) {
    ContributionLibrary library;
    if (const int status = LoadList(library, server, environment, err); status != ExitOk) return status;
    const auto record = std::find_if(library.Contributions.begin(), library.Contributions.end(),
                                     [&](const Contribution& c) { return c.xmlfile == xmlfile; });
    if (record == library.Contributions.end()) {
        Say(err, CliTexts::NotInList(xmlfile));
        return ExitRefused;
    }
    CopyToSelected(*record, selected);
    return ExitOk;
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

// ExitUsage when the file at path may not be uploaded, its message said.
std::optional<int> FileRefusal(const std::string& path, std::ostream& err) {
    switch (CheckUploadFile(path)) {
        case UploadFileCheck::Fine: break;
        case UploadFileCheck::TooLarge: Say(err, ProtocolTexts::FileTooLarge()); return ExitUsage;
        case UploadFileCheck::Unreadable: Say(err, ProtocolTexts::FileUnreadable()); return ExitUsage;
    }
    return std::nullopt;
}

// The place of the upload's copy of hostfile into copyPath; ExitRefused when
// there is none, its message said.
std::optional<int> CopyPlace(const std::string& hostfile, std::string& copyPath, std::ostream& err) {
    copyPath = UploadCopyPath(hostfile);
    if (!copyPath.empty()) return std::nullopt;
    Say(err, CliTexts::NoPrivateDirectory());
    return ExitRefused;
}

struct UploadFailure {
    std::string message;  // UTF-8
    int status;
};

// The upload of the file at path through its copy at copyPath; the failure's
// message and exit status, none when the server took it.
std::optional<UploadFailure> Upload(const std::string& path, const std::string& copyPath, const ServerConfig& server,
                                    const CliEnvironment& environment) {
    UploadOptions options;
    options.timeouts = environment.timeouts;
    const UploadResult sent = RunUpload(UploadJob{path, copyPath, server}, options);
    switch (sent.outcome) {
        case UploadOutcome::NotConnected: return UploadFailure{NotConnectedLine(server), ExitNotConnected};
        case UploadOutcome::CannotReadFile:
            return UploadFailure{Cp1252ToUtf8(ProtocolTexts::CannotReadFile()), ExitRefused};
        case UploadOutcome::ConnectionLost:
        case UploadOutcome::Sent:
            if (!sent.Accepted()) {
                return UploadFailure{Cp1252ToUtf8(ProtocolTexts::UploadRefused(sent.status)), ExitRefused};
            }
            break;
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
        if (const auto refused = FileRefusal(values.filePath, err)) return *refused;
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
        if (const auto none = CopyPlace(selected.hostfile, copyPath, err)) return *none;
    }

    const RequestAnswer saved = SendSaveRequest(selected, credentials.password, server, environment.timeouts);
    if (const auto failed = Failure(saved, ProtocolTexts::SaveRefused, server, err)) return *failed;

    if (uploads) {
        if (const auto failed = Upload(values.filePath, copyPath, server, environment)) {
            return UploadFailed(err, failed->message, selected.xmlfile, failed->status);
        }
    }
    out << EscapeField(selected.xmlfile) << '\t' << EscapeField(selected.hostfile) << '\n';
    out.flush();
    return ExitOk;
}

std::optional<std::string> CheckLinkRule(const std::string& categoryCode, const ContributionChanges& changes) {
    if (categoryCode == LinkCategoryCode && (changes.file || changes.tags || changes.systems)) {
        return Localized("la cat\xE9gorie Link ne prend ni --file, ni --tags, ni --os",
                         "the Link category takes no --file, --tags or --os");
    }
    return std::nullopt;
}

int RunEdit(const std::string& xmlfile, const ContributionChanges& changes, const Credentials& credentials,
            const ServerConfig& server, const CliEnvironment& environment, std::ostream& out, std::ostream& err) {
    SelectedContribution opened;
    if (const int status = LoadListed(xmlfile, server, environment, err, opened); status != ExitOk) return status;
    if (opened.contributor != credentials.user || opened.password != credentials.password) {
        Say(err, CliTexts::NotYours(xmlfile));
        return ExitRefused;
    }
    EditStart start = EditorStartOf(opened);
    const std::string categoryCode = changes.categoryCode.value_or(start.categoryCode);
    if (const auto refusal = CheckLinkRule(categoryCode, changes)) {
        err << "zqc-cli: " << *refusal << '\n';
        return ExitUsage;
    }
    EditorValues& values = start.values;
    for (const auto& [given, into] : {std::pair{&changes.sdescription, &values.sdescription},
                                      std::pair{&changes.ldescription, &values.ldescription},
                                      std::pair{&changes.link, &values.link}, std::pair{&changes.tags, &values.tags},
                                      std::pair{&changes.zqversion, &values.zqversion},
                                      std::pair{&changes.file, &values.file},
                                      std::pair{&changes.filePath, &values.filePath}}) {
        if (*given) *into = **given;
    }
    if (changes.systems) {
        values.tagWindows = (*changes.systems)[0];
        values.tagLinux = (*changes.systems)[1];
        values.tagMac = (*changes.systems)[2];
    } else if (categoryCode == LinkCategoryCode && changes.categoryCode) {
        values.tagWindows = values.tagLinux = values.tagMac = false;
    }

    SelectedContribution selected = ContributionFromEditor(values, EditorMode::Edit, {}, categoryCode, opened);
    if (const auto message = SaveCheckMessage(PrepareSave(selected))) {
        Say(err, (*message)());
        return ExitUsage;
    }
    std::string copyPath;
    if (changes.filePath) {
        if (const auto refused = FileRefusal(*changes.filePath, err)) return *refused;
        if (const auto none = CopyPlace(selected.hostfile, copyPath, err)) return *none;
    }
    // The record names its new file only once the server has taken it: a
    // refused upload (a server may keep a stored file from being replaced)
    // leaves the record naming the file the server still holds.
    const std::string newFile = selected.file;
    selected.file = opened.file;
    const RequestAnswer saved = SendSaveRequest(selected, credentials.password, server, environment.timeouts);
    if (const auto failed = Failure(saved, ProtocolTexts::SaveRefused, server, err)) return *failed;
    if (changes.filePath) {
        if (const auto failed = Upload(*changes.filePath, copyPath, server, environment)) {
            err << failed->message << '\n';
            Say(err, CliTexts::ChangedWithoutFile());
            return failed->status;
        }
        if (newFile != opened.file) {
            selected.file = newFile;
            const RequestAnswer named =
                SendSaveRequest(selected, credentials.password, server, environment.timeouts);
            if (const auto failed = Failure(named, ProtocolTexts::SaveRefused, server, err)) return *failed;
        }
    }
    out << EscapeField(selected.xmlfile) << '\t' << EscapeField(selected.hostfile) << '\n';
    out.flush();
    return ExitOk;
}

int RunRemove(const std::string& xmlfile, const Credentials& credentials, const ServerConfig& server,
              const CliEnvironment& environment, std::ostream& err) {
    SelectedContribution selected;
    if (const int status = LoadListed(xmlfile, server, environment, err, selected); status != ExitOk) return status;
    const RequestAnswer removed =
        SendRemoveRequest(selected, credentials.user, credentials.password, server, environment.timeouts);
    return Failure(removed, ProtocolTexts::RemovalRefused, server, err).value_or(ExitOk);
}

}  // namespace zqc::cli
