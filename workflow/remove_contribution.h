#pragma once
// The removal of a contribution, as both front ends run it.

#include "protocol/contribution.h"
#include "workflow/job_steps.h"
#include "workflow/outcome.h"
#include "workflow/server_access.h"

namespace zqc::workflow {

/// Sends the removal of record under steps.WaitForServer: Done when the
/// server took it, NotConnected, or Refused with the server's status (an
/// answer that never came counts as a refusal: the list shows what stayed).
Outcome Remove(const SelectedContribution& record, const ServerAccess& server, const Credentials& credentials,
               JobSteps& steps);

}  // namespace zqc::workflow
