#pragma once
// The sample library kept in the source tree, loaded into a store once.

#include <optional>
#include <string>
#include <vector>

#include "server/contribution_store.h"

namespace zqc::server {

/// One sample contribution: its record and, optionally, the bytes of its file.
struct SeedEntry {
    ContributionRecord record;
    std::optional<std::string> fileContent;
};

/// Reads seedDirectory/contributions.txt (UTF-8 blocks of "key: value" lines,
/// separated by "==" lines) and the files it names in seedDirectory/files/.
/// Texts come out in Windows-1252, the lines of source files ending in CR LF.
/// Empty with a message naming the line in error when the text is malformed
/// or a file is missing.
std::optional<std::vector<SeedEntry>> ReadSeedLibrary(const std::string& seedDirectory, std::string& error);

/// Loads the sample library into store unless it was loaded there before.
/// The count of contributions added (0 when already loaded), or empty with a
/// message in error.
std::optional<int> SeedStore(ContributionStore& store, const std::string& seedDirectory, std::string& error);

}  // namespace zqc::server
