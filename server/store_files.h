#pragma once
// The store's files on disk: the working names of a write under way, and
// what a start does with what an interrupted write left.

#include <string>
#include <string_view>

namespace zqc::server {

/// Where an upload of hostfile is written and flushed before it is renamed
/// into place. Safe names never begin with ".", so no stored file has it.
std::string UploadWorkingName(std::string_view hostfile);

/// Where a removal moves hostfile's file until the record's removal commits.
std::string AsideName(std::string_view hostfile);

/// The hostfile whose aside name name is; empty when it is none.
std::string_view HostfileAside(std::string_view name);

}  // namespace zqc::server
