#pragma once
// The steps of a write that must outlast a crash of the machine once it has
// been answered: a new file flushed to disk, the directory flushed after a
// rename or removal in it. Each step reports a failure with errno set, so that
// the caller can say why.

#include <string>
#include <string_view>

namespace zqc::platform {

/// Makes path a new file holding content, readable and writable by its owner
/// only, flushed to disk; a file already there is removed first, a link is
/// never followed. False with errno set on failure.
bool WriteNewDurableFile(const std::string& path, std::string_view content);

/// Reads the regular file at path (never through a link) into content. False
/// with errno set on failure (EISDIR for anything but a regular file).
bool ReadRegularFile(const std::string& path, std::string& content);

/// Flushes directory itself ("" is the current one), so that a rename or a
/// removal in it is on disk before what depends on it. False with errno set
/// when it could not be done.
bool SyncDirectory(const std::string& directory);

/// Makes path an empty file readable and writable by its owner only when
/// there is none; leaves a file that is there as it is. False with errno set
/// when it could not be made.
bool CreateOwnerOnlyFile(const std::string& path);

}  // namespace zqc::platform
