#include "cli/cli_contribute.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

#include "cli/cli_steps.h"
#include "cli/cli_texts.h"
#include "cli/cli_usage.h"
#include "core/text.h"
#include "protocol/list.h"
#include "protocol/protocol_texts.h"
#include "listing/selected_copy.h"
#include "workflow/remove_contribution.h"
#include "workflow/save_contribution.h"

namespace zqc::cli {

namespace {

// Takes Windows-1252, the encoding of the message texts, and writes UTF-8. Text that is already
// UTF-8 must not come through here.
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

// The exit status of a request that was not accepted, its message said; none
// when the server accepted it.
std::optional<int> Failure(const Outcome& outcome, const ServerConfig& server, std::ostream& err) {
    switch (outcome.kind) {
        case OutcomeKind::Done:
        case OutcomeKind::Started: return std::nullopt;
        case OutcomeKind::NotConnected: err << NotConnectedLine(server) << '\n'; return ExitNotConnected;
        case OutcomeKind::BadInput: Say(err, outcome.text); return ExitUsage;
        case OutcomeKind::PartlyDone:
            if (outcome.notConnected) {
                err << NotConnectedLine(server) << '\n';
                return ExitNotConnected;
            }
            Say(err, outcome.reason);
            return ExitRefused;
        case OutcomeKind::Refused:
        case OutcomeKind::NoAnswer:
        case OutcomeKind::Failed: Say(err, outcome.text); return ExitRefused;
    }
    return ExitRefused;
}

// Runs the save of input and says how it ended: ExitOk with "xmlfile TAB
// hostfile" on out, else the failure's exit status, its message on err, and
// withoutFile when the record went without its file.
int Save(const workflow::SaveInput& input, const Credentials& credentials, const ServerConfig& server,
         const CliEnvironment& environment, std::ostream& out, std::ostream& err,
         const std::function<std::string(const SelectedContribution&)>& withoutFile) {
    CliSteps steps;
    const workflow::SaveResult saved = workflow::Save(input, {server, environment.timeouts}, credentials, steps);
    const Outcome& outcome = saved.outcome.kind == OutcomeKind::Started && steps.workerOutcome
                                 ? *steps.workerOutcome
                                 : saved.outcome;
    if (const std::optional<int> failed = Failure(outcome, server, err)) {
        if (outcome.kind == OutcomeKind::PartlyDone) Say(err, withoutFile(saved.record));
        return *failed;
    }
    out << EscapeField(saved.record.xmlfile) << '\t' << EscapeField(saved.record.hostfile) << '\n';
    out.flush();
    return ExitOk;
}

}  // namespace

int RunAdd(const NewContribution& contribution, const Credentials& credentials, const ServerConfig& server,
           const CliEnvironment& environment, std::ostream& out, std::ostream& err) {
    workflow::SaveInput input;
    input.mode = EditorMode::New;
    input.values = contribution.values;
    input.values.user = credentials.user;
    input.categoryCode = contribution.categoryCode;
    input.stamp = environment.contributionStamp ? environment.contributionStamp() : CurrentContributionStamp();
    // Bad input is told before anything, the list included, is asked for.
    if (const std::optional<Outcome> refusal = workflow::CheckSave(input)) {
        Say(err, refusal->text);
        return ExitUsage;
    }
    ContributionLibrary library;
    if (const int status = LoadList(library, server, environment, err); status != ExitOk) return status;
    input.listed = &library;
    return Save(input, credentials, server, environment, out, err,
                [](const SelectedContribution& record) { return CliTexts::CreatedWithoutFile(record.xmlfile); });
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
    ContributionForm& values = start.values;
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

    workflow::SaveInput input;
    input.mode = EditorMode::Edit;
    input.values = values;
    input.categoryCode = categoryCode;
    input.base = opened;
    return Save(input, credentials, server, environment, out, err,
                [](const SelectedContribution&) { return CliTexts::ChangedWithoutFile(); });
}

int RunRemove(const std::string& xmlfile, const Credentials& credentials, const ServerConfig& server,
              const CliEnvironment& environment, std::ostream& err) {
    SelectedContribution selected;
    if (const int status = LoadListed(xmlfile, server, environment, err, selected); status != ExitOk) return status;
    CliSteps steps;
    const Outcome removed = workflow::Remove(selected, {server, environment.timeouts}, credentials, steps);
    return Failure(removed, server, err).value_or(ExitOk);
}

}  // namespace zqc::cli
