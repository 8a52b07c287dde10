#pragma once
// The save of a contribution's form, as both front ends run it: the checks,
// the private work directory, the create or update request, then the upload
// of its file on a worker.

#include <optional>
#include <string>

#include "protocol/contribution.h"
#include "protocol/save.h"
#include "workflow/job_steps.h"
#include "workflow/outcome.h"
#include "workflow/server_access.h"

namespace zqc::workflow {

/// What the form holds when it is saved.
struct SaveInput {
    EditorMode mode = EditorMode::New;
    ContributionForm values;
    std::string categoryCode;  ///< a code of CategoryTable; empty when none is chosen
    /// Edit: the record as the form opened on it; New: the working copy.
    SelectedContribution base;
    /// New: the stamp of now; moved on past every stamp that listed holds.
    std::string stamp;
    /// The contributions the server listed last; null takes the stamp as it is.
    const ContributionLibrary* listed = nullptr;
};

struct SaveResult {
    Outcome outcome;
    /// What the request carries (or would have carried, for a stop before it).
    SelectedContribution record;
};

/// The identity of a new contribution at stamp or, when a listed contribution
/// holds it already (the server keys a create on xmlfile), at the next free second.
ContributionIdentity FreeIdentity(const ContributionLibrary& listed, std::string stamp);

/// The checks of Save that need no server (the form's fields, then the file
/// to upload): BadInput with its message, or none.
std::optional<Outcome> CheckSave(const SaveInput& input);

/// Saves the form: a failed check is BadInput (nothing sent); a file to
/// upload is checked (BadInput) and needs the private work directory
/// (Failed without it, nothing sent). The request goes out under
/// steps.WaitForServer: no connection is NotConnected, no answer in time
/// NoAnswer, a non-2xx answer Refused. An accepted save without a file is
/// Done; with one, the upload runs on steps.StartWorker (Started; it tells its
/// own end), or PartlyDone when no worker starts. An edit with a new file
/// sends the record with its former file first and names the new one once
/// the server has taken it.
SaveResult Save(const SaveInput& input, const ServerAccess& server, const Credentials& credentials, JobSteps& steps);

}  // namespace zqc::workflow
