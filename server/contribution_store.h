#pragma once
// The stored library: contribution records in SQLite and their uploaded files
// in a directory beside it, changed together so that neither half is left
// behind by a failure.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/names.h"
#include "server/sqlite_db.h"

namespace zqc::server {

/// The 18 fields of a contribution in the order of RecordKeys, as given.
using ContributionRecord = std::array<std::string, RecordFieldCount>;

enum class SaveOutcome {
    Created,
    Updated,
    NotOwner,          ///< the xmlfile exists with another contributor or password
    HostfileTaken,     ///< another contribution uses the hostfile
    HostfileLocked,    ///< an update would rename a hostfile whose file is stored
    Failed,            ///< the database refused the write
};

enum class AttachOutcome {
    Attached,
    UnknownHostfile,   ///< no contribution has this hostfile
    AlreadyAttached,   ///< its file is stored already
    Failed,            ///< the file or the database could not be written
};

enum class RemoveOutcome {
    Removed,
    NotFound,
    NotOwner,
    Failed,
};

/// Records and files of one data directory. Safe to use from several threads.
class ContributionStore {
public:
    /// Opens the database at databasePath (":memory:" for a private in-memory
    /// one) and keeps uploaded files in fileDirectory, which must exist. Hidden
    /// working files left there by an interrupted write are removed. Null with
    /// a message in error when the database cannot be opened or set up.
    static std::unique_ptr<ContributionStore> Open(const std::string& databasePath, const std::string& fileDirectory,
                                                   std::string& error);
    ~ContributionStore();

    /// Creates the contribution named by record's xmlfile, or replaces it when
    /// the stored one has the same contributor and password. Committed to disk
    /// before it returns.
    SaveOutcome Save(const ContributionRecord& record);

    /// Stores content as the file of the contribution whose hostfile is name,
    /// when that contribution has no file yet. The file appears under its name
    /// only complete, and only together with the record's mark.
    AttachOutcome Attach(const std::string& name, std::string_view content);

    /// Deletes the contribution xmlfile and its file when contributor and
    /// password equal the stored ones.
    RemoveOutcome Remove(std::string_view xmlfile, std::string_view contributor, std::string_view password);

    /// The list answer's body: every contribution in creation order, its 18
    /// fields separated by 0xAF and followed by 0xA4. Shared until the next change.
    std::shared_ptr<const std::string> ListBody();

    /// The stored file named name (a safe name) when its contribution has it.
    std::optional<std::string> ReadFile(std::string_view name);

    /// Number of stored contributions.
    std::int64_t Count();

    /// True once MarkSeeded has run on this database.
    bool IsSeeded();
    /// Records that the sample library was loaded.
    bool MarkSeeded();

private:
    ContributionStore() = default;
    bool Prepare(std::string& error);
    std::string FilePath(std::string_view name) const;

    // Writes go through one connection; reads of a file database use a second
    // one, which WAL lets run beside a write.
    std::mutex writeMutex_;
    Database writer_;
    std::mutex readMutex_;
    Database reader_;
    bool separateReader_ = false;
    std::string fileDirectory_;

    Statement findByXmlfile_;
    Statement findByHostfile_;
    Statement insert_;
    Statement update_;
    Statement markFile_;
    Statement remove_;
    Statement setMeta_;

    Statement list_;
    Statement hasFile_;
    Statement count_;
    Statement getMeta_;

    std::atomic<std::uint64_t> generation_{1};
    std::mutex cacheMutex_;
    std::shared_ptr<const std::string> cachedList_;
    std::uint64_t cachedGeneration_ = 0;
    std::size_t lastListSize_ = 0;  // guarded by the list's connection lock
};

}  // namespace zqc::server
