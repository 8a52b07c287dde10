#pragma once
// Crash-safe replacement of a whole file's content, its copy and its removal.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace zqc::platform {

/// Makes the file at path hold exactly content: writes a temporary file in the
/// same directory, flushes it to disk and renames it over path, keeping the old
/// file's permissions. Returns false, leaving any old file exactly as it was,
/// when a step fails.
bool ReplaceFileContent(const std::string& path, std::string_view content);

/// ReplaceFileContent, except where the file exists and may be written but no
/// temporary file may be made beside it (a directory the user may not write
/// in): then the file is rewritten in place (cut, written, flushed), which a
/// crash or a full disk midway can leave short. False when neither could be done.
bool ReplaceOrRewriteFileContent(const std::string& path, std::string_view content);

/// Makes target a copy of the regular file at source, replacing a file of that
/// name. The copy is written beside target under another name and then renamed,
/// so a failure (false) leaves any old target as it was and no partial copy.
/// Not flushed to disk: meant for working copies.
bool CopyFileReplacing(const std::string& source, const std::string& target);

/// Deletes the file at path. True when no file is left there (also when there
/// was none), false when it stays.
bool RemoveFile(const std::string& path);

/// A file written piece by piece under a hidden temporary name beside its
/// target, which it replaces only on Commit: a failure on the way leaves any
/// old target as it was and no partial file. Not flushed to disk (what it
/// holds can be fetched again). The temporary is removed when the object goes
/// uncommitted.
class ReplacementFile {
public:
    /// Creates the empty temporary file in target's directory; null when it
    /// cannot be made there.
    static std::unique_ptr<ReplacementFile> Create(const std::string& target);

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    /// Appends bytes to the temporary file; false when they could not all be
    /// written (or the file is already closed).
    bool Write(std::string_view bytes);

    /// Closes the temporary file, keeping it, so that it can be read back;
    /// false when a write failed or the close reported a delayed error.
    bool Close();

    /// Closes the temporary file and renames it over the target (a link of
    /// that name is replaced, not followed). False, with the temporary
    /// removed and the old target untouched, when a step fails; a second
    /// call is false.
    bool Commit();

    /// Where the temporary file is; empty once Commit has run.
    const std::string& TemporaryPath() const { return temporaryPath_; }

private:
    ReplacementFile(std::intptr_t handle, std::string target, std::string temporaryPath)
        : handle_(handle), target_(std::move(target)), temporaryPath_(std::move(temporaryPath)) {}
    std::intptr_t handle_;
    bool open_ = true;
    bool failed_ = false;
    std::string target_;
    std::string temporaryPath_;
};

}  // namespace zqc::platform
