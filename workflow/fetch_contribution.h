#pragma once
// Download and Copy of a contribution's file, as a front end starts them.

#include <string>
#include <string_view>

#include "fetch/download.h"
#include "fetch/fetch_job.h"
#include "workflow/job_steps.h"
#include "workflow/outcome.h"
#include "workflow/server_access.h"

namespace zqc::workflow {

struct FetchInput {
    FetchMode mode = FetchMode::Download;
    std::string hostfile;   ///< the record's
    std::string file;       ///< the record's; its name part names the download
    std::string directory;  ///< the download directory, with or without its trailing separator
    DownloadLimits limits;
};

/// directory ending with a path separator of this system (one is added when
/// it ends with none); an empty directory stays empty.
std::string WithSeparator(std::string_view directory);

/// A record without a file is BadInput (nothing sent). Else the fetch runs on
/// steps.StartWorker (Started; FetchThread tells its end), or Failed when no
/// worker starts.
Outcome Fetch(const FetchInput& input, const ServerAccess& server, JobSteps& steps);

}  // namespace zqc::workflow
