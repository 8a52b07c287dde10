#pragma once
// The stored library: contribution records in SQLite and their uploaded files
// in a directory beside it, changed together so that neither half is left
// behind by a failure or a crash.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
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
    HostfileTaken,     ///< another contribution uses the hostfile (in any letter case)
    HostfileLocked,    ///< an update would rename a hostfile whose file is stored
    LibraryFull,       ///< the save would pass the library's count or byte limit
    Failed,            ///< the database refused the write
};

enum class AttachOutcome {
    Attached,
    UnknownHostfile,   ///< no contribution has this hostfile
    AlreadyAttached,   ///< its file is stored already
    NotCreator,        ///< the upload comes from another address than the create
    WindowClosed,      ///< the time for the upload after the create has passed
    Failed,            ///< the file or the database could not be written
};

enum class RemoveOutcome {
    Removed,
    NotFound,
    NotOwner,
    Failed,
};

enum class ReadOutcome {
    Found,
    NotFound,          ///< no contribution holds a file of this name
    Failed,            ///< the database or the file could not be read
};

/// Who creates a contribution and when; kept with a new record so that only
/// its creator may upload its file, for a while.
struct Creation {
    std::string address;            ///< the client's address; empty: nobody may upload
    std::int64_t time = 0;          ///< seconds since 1970
    /// A new contribution is refused (LibraryFull) when this many are stored.
    std::size_t maxContributions = std::numeric_limits<std::size_t>::max();
    /// A save that would make the list answer's body larger than this is
    /// refused (LibraryFull); one that does not grow it passes.
    std::uint64_t maxLibraryBytes = std::numeric_limits<std::uint64_t>::max();
};

/// The bytes record takes in the list answer's body: its fields and their
/// 18 separators.
std::uint64_t RecordListBytes(const ContributionRecord& record);

/// Who sends an upload, when, and how long after its create one is taken.
struct Uploader {
    std::string address;
    std::int64_t time = 0;          ///< seconds since 1970
    std::int64_t windowSeconds = 0;
};

/// Records and files of one data directory. Safe to use from several threads.
class ContributionStore {
public:
    /// Called with a short text (SQLite's message included) for every failure
    /// of the database or of the file system.
    using FailureLog = std::function<void(const std::string& message)>;
    /// Called after each step of a file change with the step's name, in the
    /// order "upload-written", "upload-renamed", "upload-committed" and
    /// "remove-aside", "remove-committed", "remove-deleted"; lets tests stop
    /// the process between two steps.
    using StepHook = std::function<void(std::string_view step)>;

    /// Opens the database at databasePath (":memory:" for a private in-memory
    /// one; a new file is made readable by its owner only) and keeps uploaded
    /// files in fileDirectory, which must exist. Refuses a database that fails
    /// SQLite's quick check. Brings the files back in line with the records
    /// after an interrupted change: a file moved aside by a removal that did
    /// not commit is put back, every other working file is deleted, and so is
    /// a file that no record holds. Null with a message in error when the
    /// database cannot be opened, is damaged or cannot be set up.
    static std::unique_ptr<ContributionStore> Open(const std::string& databasePath, const std::string& fileDirectory,
                                                   std::string& error);
    ~ContributionStore();

    /// Where failures are reported from now on (by default nowhere).
    void SetFailureLog(FailureLog log);
    /// The hook called after each file step (by default none).
    void SetStepHook(StepHook hook);

    /// Creates the contribution named by record's xmlfile, or replaces it when
    /// the stored one has the same contributor and password; its creator and
    /// creation time stay, unless it has no file (after the update) and
    /// creation has an address: then they become creation's, which opens the
    /// upload window again for the owner. Committed to disk before it returns.
    SaveOutcome Save(const ContributionRecord& record, const Creation& creation = {});

    /// Stores content as the file of the contribution whose hostfile is name,
    /// when that contribution has no file yet and, given an uploader, when it
    /// comes from the contribution's creator within its window (without one
    /// the caller is trusted, as the sample library is). The file appears
    /// under its name only complete, and is kept only together with the
    /// record's mark.
    AttachOutcome Attach(const std::string& name, std::string_view content,
                         const std::optional<Uploader>& uploader = std::nullopt);

    /// Deletes the contribution xmlfile and its file when contributor and
    /// password equal the stored ones.
    RemoveOutcome Remove(std::string_view xmlfile, std::string_view contributor, std::string_view password);

    /// The list answer's body: every contribution in creation order, its 18
    /// fields separated by 0xAF and followed by 0xA4. Shared until the next
    /// change. Null when the database could not be read to its end.
    std::shared_ptr<const std::string> ListBody();

    /// The stored file named name (a safe name) into content, when its
    /// contribution has it.
    ReadOutcome ReadFile(std::string_view name, std::string& content);
    /// The stored file named name, or nothing when there is none or it cannot be read.
    std::optional<std::string> ReadFile(std::string_view name);

    /// A count that grows with every stored or removed file: what was read of
    /// the files at one value still holds while the count keeps it.
    std::uint64_t FileVersion() const { return fileVersion_.load(); }

    /// Number of stored contributions; -1 when the database cannot be read.
    std::int64_t Count();

    /// Whether a contribution named xmlfile is stored (false also when the
    /// database cannot be read).
    bool Contains(std::string_view xmlfile);

    /// The file name and short description of the contribution whose
    /// hostfile is hostfile, for its view page; none when there is none.
    struct FileLabel {
        std::string file;
        std::string sdescription;
    };
    std::optional<FileLabel> DescribeFile(std::string_view hostfile);

    /// The size of the list answer's body of the stored contributions.
    std::uint64_t ListBytes();

    /// True once MarkSeeded has run on this database.
    bool IsSeeded();
    /// Records that the sample library was loaded.
    bool MarkSeeded();

    /// The space a file database keeps beside it (its path + "-reserve") so
    /// that a removal, which frees space, works on a full disk.
    static constexpr std::uint64_t ReserveBytes = std::uint64_t{4} << 20;

private:
    ContributionStore() = default;
    RemoveOutcome RemoveLocked(std::string_view xmlfile, std::string_view contributor, std::string_view password);
    // Makes the reserve whole when it is not; false when it cannot be.
    bool KeepReserve();
    bool Prepare(std::string& error);
    bool Migrate(std::string& error);
    bool CheckIntegrity(std::string& error);
    bool Sweep(std::string& error);
    std::string FilePath(std::string_view name) const;
    void Fail(std::string_view what, const Database& db);
    void FailFile(std::string_view what, int errorNumber);
    void Step(std::string_view step);

    // Writes go through one connection; reads of a file database use a second
    // one, which WAL lets run beside a write.
    std::mutex writeMutex_;
    Database writer_;
    std::mutex readMutex_;
    Database reader_;
    bool separateReader_ = false;
    std::string fileDirectory_;
    std::string databasePath_;
    std::string reservePath_;  // empty for an in-memory database
    std::int64_t count_ = 0;  // guarded by writeMutex_
    std::uint64_t listBytes_ = 0;  // guarded by writeMutex_

    std::mutex hookMutex_;
    FailureLog failureLog_;
    StepHook stepHook_;

    Statement findByXmlfile_;
    Statement findByHostfile_;
    Statement findByFoldedHostfile_;
    Statement insert_;
    Statement update_;
    Statement markFile_;
    Statement remove_;
    Statement setMeta_;
    Statement claimsFile_;

    Statement list_;
    Statement hasFile_;
    Statement contains_;
    Statement describeFile_;
    Statement countAll_;
    Statement getMeta_;

    std::atomic<std::uint64_t> generation_{1};
    std::atomic<std::uint64_t> fileVersion_{1};
    std::mutex cacheMutex_;
    std::shared_ptr<const std::string> cachedList_;
    std::uint64_t cachedGeneration_ = 0;
    std::size_t lastListSize_ = 0;  // guarded by the list's connection lock
};

}  // namespace zqc::server
