#include "server/store_files.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/durable_file.h"
#include "server/contribution_store.h"

namespace zqc::server {

namespace {

constexpr std::string_view UploadSuffix = ".upload";
constexpr std::string_view AsideSuffix = ".removed";

}  // namespace

std::string UploadWorkingName(std::string_view hostfile) {
    return "." + std::string(hostfile) + std::string(UploadSuffix);
}

std::string AsideName(std::string_view hostfile) { return "." + std::string(hostfile) + std::string(AsideSuffix); }

std::string_view HostfileAside(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(AsideSuffix)) return {};
    return name.substr(1, name.size() - 1 - AsideSuffix.size());
}

bool ContributionStore::Sweep(std::string& error) {
    namespace fs = std::filesystem;
    // What the record of the hostfile name says of its file.
    enum class Claim { NoRecord, NoFile, HasFile };
    const auto claimed = [&](std::string_view name, Claim& claim) {
        ResetOnExit reset(claimsFile_);
        claimsFile_.Bind(1, name);
        const int result = claimsFile_.Step();
        claim = result != SQLITE_ROW ? Claim::NoRecord
                : claimsFile_.ColumnInteger(0) != 0 ? Claim::HasFile
                                                    : Claim::NoFile;
        if (result == SQLITE_ROW || result == SQLITE_DONE) return true;
        error = "cannot check the stored files: " + writer_.LastError();
        return false;
    };
    // The database and its journals may share the directory: they are never
    // the store's files.
    std::error_code code;
    const fs::path database(databasePath_);
    const bool besideDatabase =
        separateReader_ && fs::equivalent(fs::absolute(database, code).parent_path(), fileDirectory_, code);
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(fileDirectory_, code)) {
        if (besideDatabase && entry.path().filename().string().starts_with(database.filename().string())) continue;
        entries.push_back(entry.path());
    }
    bool changed = false;
    for (const fs::path& path : entries) {
        std::error_code ignored;
        if (!fs::is_regular_file(fs::symlink_status(path, ignored))) continue;
        const std::string name = path.filename().string();
        Claim claim = Claim::NoRecord;
        if (name.front() != '.') {
            // Renamed into place by an upload whose mark never committed. A
            // file that no record names was not put there by a write of ours:
            // it is left alone.
            if (!claimed(name, claim)) return false;
            if (claim == Claim::NoFile) changed |= fs::remove(path, ignored);
            continue;
        }
        // Moved aside by a removal: back when the record still holds it.
        if (const std::string hostfile(HostfileAside(name)); !hostfile.empty()) {
            if (IsSafeName(hostfile)) {
                if (!claimed(hostfile, claim)) return false;
                if (claim == Claim::HasFile && !fs::exists(FilePath(hostfile), ignored)) {
                    fs::rename(path, FilePath(hostfile), code);
                    if (code) {
                        error = "cannot put back " + hostfile + ": " + code.message();
                        return false;
                    }
                    changed = true;
                    continue;
                }
            }
        }
        // Any other hidden name is a working file of a write that did not finish.
        changed |= fs::remove(path, ignored);
    }
    if (changed) platform::SyncDirectory(fileDirectory_);
    return true;
}

std::string ContributionStore::FilePath(std::string_view name) const {
    return (std::filesystem::path(fileDirectory_) / std::string(name)).string();
}

bool ContributionStore::KeepReserve() {
    if (reservePath_.empty()) return false;
    struct stat info {};
    if (::stat(reservePath_.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= ReserveBytes) {
        return true;
    }
    // Made whole or not at all: a short reserve on a full disk is no reserve.
    const int fd = ::open(reservePath_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool made = ::posix_fallocate(fd, 0, static_cast<off_t>(ReserveBytes)) == 0;
    ::close(fd);
    if (!made) ::unlink(reservePath_.c_str());
    return made;
}

}  // namespace zqc::server
