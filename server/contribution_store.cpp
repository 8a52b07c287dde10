/*
 * Keeps contribution records in SQLite and their uploaded files in a directory, and orders each
 * change so that a crash leaves a state the next start can repair. Save, Attach and Remove hold
 * writeMutex_, work inside one transaction and raise generation_ only after its commit. Reads go
 * through a second connection under readMutex_, or share the writer and its mutex when the
 * database is in memory. ListBody answers the whole library from a cached copy that generation_
 * shows to be current. Expected refusals come back as outcomes, while database and file errors
 * mostly go to the failure log as well.
 */
#include "server/contribution_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/durable_file.h"
#include "protocol/wire_format.h"
#include "server/store_files.h"
#include "server/store_schema.h"

namespace zqc::server {

namespace {

// SQLite numbers parameters from 1, so field 0 goes to ?1. The insert and the update both take the
// record's fields first; Save binds what follows them.
void BindRecord(Statement& statement, const ContributionRecord& record) {
    for (std::size_t i = 0; i < RecordFieldCount; ++i) statement.Bind(static_cast<int>(i + 1), record[i]);
}

}  // namespace

// The order counts: the file is checked for damage before Prepare changes its schema, and Sweep
// runs once the statements are ready. A step that fails returns null, and the half-built store is
// destroyed with its pointer.
std::unique_ptr<ContributionStore> ContributionStore::Open(const std::string& databasePath,
                                                           const std::string& fileDirectory, std::string& error) {
    std::unique_ptr<ContributionStore> store(new ContributionStore());
    store->fileDirectory_ = fileDirectory;
    store->databasePath_ = databasePath;
    // Each connection to ":memory:" gets a database of its own, so a second one would see none of
    // the writer's records.
    store->separateReader_ = databasePath != ":memory:";
    // A new database file is made owner-only before SQLite opens it: it holds
    // the contributors' passwords, and SQLite gives its journal files the same mode.
    if (store->separateReader_ && !platform::CreateOwnerOnlyFile(databasePath)) {
        error = "cannot create " + databasePath + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!store->writer_.Open(databasePath, error)) return nullptr;
    if (!store->CheckIntegrity(error)) return nullptr;
    if (store->separateReader_ && !store->reader_.Open(databasePath, error)) return nullptr;
    if (!store->Prepare(error)) return nullptr;
    if (!store->Sweep(error)) return nullptr;
    if (store->separateReader_) {
        store->reservePath_ = databasePath + "-reserve";
        store->KeepReserve();  // a full disk at the start leaves it for later
    }
    return store;
}

ContributionStore::~ContributionStore() = default;

void ContributionStore::SetFailureLog(FailureLog log) {
    const std::lock_guard lock(hookMutex_);
    failureLog_ = std::move(log);
}

void ContributionStore::SetStepHook(StepHook hook) {
    const std::lock_guard lock(hookMutex_);
    stepHook_ = std::move(hook);
}

// The message is built first, while the callers here still hold the mutex of that connection, so
// LastError belongs to the call that failed. The log function runs under hookMutex_, which gives
// it one message at a time.
void ContributionStore::Fail(std::string_view what, const Database& db) {
    const std::string message = std::string(what) + ": " + db.LastError();
    const std::lock_guard lock(hookMutex_);
    if (failureLog_) failureLog_(message);
}

// The error number is a parameter because callers clean up with unlink or rename before they log,
// and those calls may change errno.
void ContributionStore::FailFile(std::string_view what, int errorNumber) {
    const std::string message = std::string(what) + ": " + std::strerror(errorNumber);
    const std::lock_guard lock(hookMutex_);
    if (failureLog_) failureLog_(message);
}

void ContributionStore::Step(std::string_view step) {
    StepHook hook;
    {
        const std::lock_guard lock(hookMutex_);
        // The hook is copied and then run without hookMutex_, so a slow hook does not hold up
        // logging or the setters.
        hook = stepHook_;
    }
    if (hook) hook(step);
}

bool ContributionStore::CheckIntegrity(std::string& error) {
    // A damaged file would otherwise show as a shorter library, or fail part
    // way through answers long after the start.
    Statement check = writer_.Prepare("PRAGMA quick_check");
    if (!check.Valid()) {
        error = "the database cannot be read: " + writer_.LastError();
        return false;
    }
    std::string problems;
    int rows = 0;
    int result = SQLITE_ROW;
    while ((result = check.Step()) == SQLITE_ROW) {
        const std::string_view line = check.Column(0);
        if (line == "ok") continue;
        // A sound database gives the single row "ok", a damaged one a row per problem. All are
        // counted but only three are quoted: five problems are reported as 5 with the text of the
        // first three.
        if (++rows <= 3) problems += (problems.empty() ? "" : "; ") + std::string(line);
    }
    // Any end but SQLITE_DONE means that the check itself broke off, so the rows read so far prove
    // nothing.
    if (result != SQLITE_DONE) {
        error = "the database is damaged: " + writer_.LastError();
        return false;
    }
    if (rows != 0) {
        error = "the database is damaged (" + std::to_string(rows) + " problems): " + problems;
        return false;
    }
    return true;
}

// Brings the table of an existing database up to the present columns. Columns already there are
// skipped, so a start that was cut off between two additions carries on with the rest.
bool ContributionStore::Migrate(std::string& error) {
    std::set<std::string, std::less<>> columns;
    {
        Statement info = writer_.Prepare("PRAGMA table_info(contributions)");
        int result = SQLITE_ROW;
        while (info.Valid() && (result = info.Step()) == SQLITE_ROW) columns.emplace(info.Column(1));
        // An invalid statement leaves result at SQLITE_ROW, and a read error ends the loop early.
        // Either would make existing columns look absent and lead to adding them twice.
        if (!info.Valid() || result != SQLITE_DONE) {
            error = "cannot read the table's columns: " + writer_.LastError();
            return false;
        }
    }
    for (const AddedColumn& column : AddedColumns()) {
        if (columns.count(column.name) != 0) continue;
        if (!writer_.Execute("ALTER TABLE contributions ADD COLUMN " + std::string(column.definition))) {
            error = "cannot add the column " + std::string(column.name) + ": " + writer_.LastError();
            return false;
        }
    }
    if (!writer_.Execute(FoldedHostfileIndex)) {
        error = "cannot index the hostfiles: " + writer_.LastError();
        return false;
    }
    return true;
}

bool ContributionStore::Prepare(std::string& error) {
    // WAL lets the list be read while a write commits; FULL syncs the log at
    // every commit, so an answered write survives a crash of the machine too.
    if (!writer_.Execute("PRAGMA journal_mode=WAL") || !writer_.Execute("PRAGMA synchronous=FULL") ||
        !writer_.Execute(SchemaSql())) {
        error = "cannot set up the database: " + writer_.LastError();
        return false;
    }
    // This has to follow the schema, which supplies the table, and precede the statements below,
    // which name columns that may just have been added.
    if (!Migrate(error)) return false;
    // A statement belongs to the connection it was prepared on and may be used only under that
    // connection's mutex. That is why claimsFile_ and hasFile_ hold the same query twice.
    Database& reads = separateReader_ ? reader_ : writer_;
    const std::string fields = FieldList();
    // Save and RemoveLocked read these columns by position, from 0 for id to 5 for the list bytes,
    // so a change of order here must be made there too.
    findByXmlfile_ = writer_.Prepare("SELECT id, contributor, password, hostfile, has_file, " + ListBytesSql() +
                                     " FROM contributions WHERE xmlfile = ?1");
    // Attach reads these by position: 0 id, 1 has_file, 2 creator, 3 created_at.
    findByHostfile_ = writer_.Prepare("SELECT id, has_file, creator, created_at FROM contributions "
                                      "WHERE hostfile = ?1");
    // SQLite's built-in lower() folds ASCII letters only: "Test.HEX" matches "test.hex", while
    // accented capitals stay distinct.
    findByFoldedHostfile_ = writer_.Prepare("SELECT id FROM contributions WHERE lower(hostfile) = lower(?1)");
    insert_ = writer_.Prepare(InsertSql());
    update_ = writer_.Prepare(UpdateSql());
    markFile_ = writer_.Prepare("UPDATE contributions SET has_file = 1 WHERE id = ?1");
    remove_ = writer_.Prepare("DELETE FROM contributions WHERE id = ?1");
    setMeta_ = writer_.Prepare("INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)");
    claimsFile_ = writer_.Prepare("SELECT has_file FROM contributions WHERE hostfile = ?1");
    list_ = reads.Prepare("SELECT " + fields + " FROM contributions ORDER BY id");
    hasFile_ = reads.Prepare("SELECT has_file FROM contributions WHERE hostfile = ?1");
    contains_ = reads.Prepare("SELECT 1 FROM contributions WHERE xmlfile = ?1");
    describeFile_ = reads.Prepare("SELECT file, sdescription FROM contributions WHERE hostfile = ?1");
    countAll_ = reads.Prepare("SELECT count(*) FROM contributions");
    getMeta_ = reads.Prepare("SELECT value FROM meta WHERE key = ?1");
    for (const Statement* statement :
         {&findByXmlfile_, &findByHostfile_, &findByFoldedHostfile_, &insert_, &update_, &markFile_, &remove_,
          &setMeta_, &claimsFile_, &list_, &hasFile_, &contains_, &describeFile_, &countAll_, &getMeta_}) {
        if (!statement->Valid()) {
            error = "cannot prepare the database statements: " + writer_.LastError() + " / " + reads.LastError();
            return false;
        }
    }
    // The sum over an empty table is NULL, which coalesce turns into 0. From here on Save and
    // RemoveLocked keep both totals up to date in memory instead of counting again.
    Statement count = writer_.Prepare("SELECT count(*), coalesce(sum(" + ListBytesSql() + "), 0) FROM contributions");
    if (!count.Valid() || count.Step() != SQLITE_ROW) {
        error = "cannot count the contributions: " + writer_.LastError();
        return false;
    }
    count_ = count.ColumnInteger(0);
    listBytes_ = static_cast<std::uint64_t>(count.ColumnInteger(1));
    return true;
}

// The starting value stands for the separators, one byte each: a record of n fields has n - 1
// between them and one at its end. The result must agree with ListBytesSql, because Save takes the
// old size from the database and the new one from here; a difference would make listBytes_ drift.
std::uint64_t RecordListBytes(const ContributionRecord& record) {
    std::uint64_t bytes = RecordFieldCount;
    for (const std::string& field : record) bytes += field.size();
    return bytes;
}

std::uint64_t ContributionStore::ListBytes() {
    const std::lock_guard lock(writeMutex_);
    return listBytes_;
}

// The xmlfile decides between creating and updating. Ownership is checked first, then the
// hostfile, then the limits, and the record is written last. Each refusal returns before Commit
// and before the counters change.
SaveOutcome ContributionStore::Save(const ContributionRecord& record, const Creation& creation) {
    const std::lock_guard lock(writeMutex_);
    Transaction transaction(writer_);
    if (!transaction.Started()) {
        Fail("create: cannot begin", writer_);
        return SaveOutcome::Failed;
    }

    std::optional<long long> existing;
    std::uint64_t oldBytes = 0;
    {
        // A prepared statement has to be reset before it can be bound again. The guard does that
        // on every way out of the block, early returns included.
        ResetOnExit reset(findByXmlfile_);
        findByXmlfile_.Bind(1, record[FieldXmlfile]);
        const int result = findByXmlfile_.Step();
        if (result == SQLITE_ROW) {
            if (findByXmlfile_.Column(1) != record[FieldContributor] ||
                findByXmlfile_.Column(2) != record[FieldPassword]) {
                return SaveOutcome::NotOwner;
            }
            // An attached file is stored under its hostfile, so renaming the record would leave
            // the file behind. The comparison is exact: even a change of letter case is refused.
            // Without a file the name may still change.
            if (findByXmlfile_.Column(3) != record[FieldHostfile] && findByXmlfile_.ColumnInteger(4) != 0) {
                return SaveOutcome::HostfileLocked;
            }
            existing = findByXmlfile_.ColumnInteger(0);
            oldBytes = static_cast<std::uint64_t>(findByXmlfile_.ColumnInteger(5));
        } else if (result != SQLITE_DONE) {
            Fail("create: cannot look the xmlfile up", writer_);
            return SaveOutcome::Failed;
        }
    }
    {
        ResetOnExit reset(findByFoldedHostfile_);
        findByFoldedHostfile_.Bind(1, record[FieldHostfile]);
        int result = SQLITE_ROW;
        while ((result = findByFoldedHostfile_.Step()) == SQLITE_ROW) {
            // The lookup ignores case, so an update normally finds its own row too. That row is
            // passed over, and the loop goes on because another record may follow it.
            if (!existing || findByFoldedHostfile_.ColumnInteger(0) != *existing) return SaveOutcome::HostfileTaken;
        }
        if (result != SQLITE_DONE) {
            Fail("create: cannot look the hostfile up", writer_);
            return SaveOutcome::Failed;
        }
    }
    // Only a new record counts against this limit: at 100 of 100 an insert is refused, while an
    // update still goes through.
    if (!existing && static_cast<std::uint64_t>(count_) >= creation.maxContributions) return SaveOutcome::LibraryFull;
    // The list the server answers stays one the clients take; a change that
    // does not grow it always passes.
    const std::uint64_t newBytes = RecordListBytes(record);
    // oldBytes is part of listBytes_, so subtracting it first cannot wrap. With a list of 1000
    // bytes, growing a record from 200 to 260 gives 1060, which a limit of 1050 refuses.
    if (newBytes > oldBytes && listBytes_ - oldBytes + newBytes > creation.maxLibraryBytes) {
        return SaveOutcome::LibraryFull;
    }
    Statement& write = existing ? update_ : insert_;
    {
        ResetOnExit reset(write);
        BindRecord(write, record);
        if (existing) {
            write.Bind(UpdateRowParameter, *existing);
            write.Bind(UpdateCreatorParameter, creation.address);
            write.Bind(UpdateTimeParameter, static_cast<long long>(creation.time));
        } else {
            write.Bind(InsertCreatorParameter, creation.address);
            write.Bind(InsertTimeParameter, static_cast<long long>(creation.time));
        }
        if (write.Step() != SQLITE_DONE) {
            Fail("create: cannot write the record", writer_);
            return SaveOutcome::Failed;
        }
    }
    if (!transaction.Commit()) {
        Fail("create: cannot commit", writer_);
        return SaveOutcome::Failed;
    }
    // The totals change only now, since a failed commit must leave them matching the database.
    // Raising generation_ is what makes ListBody build a new copy.
    if (!existing) ++count_;
    listBytes_ = listBytes_ - oldBytes + newBytes;
    generation_.fetch_add(1);
    return existing ? SaveOutcome::Updated : SaveOutcome::Created;
}

// Stores content as the file of the record whose hostfile is name. A record takes one file only; a
// second upload is refused rather than replacing the first. Without an uploader the creator and
// the time window are not checked.
AttachOutcome ContributionStore::Attach(const std::string& name, std::string_view content,
                                        const std::optional<Uploader>& uploader) {
    const std::lock_guard lock(writeMutex_);
    Transaction transaction(writer_);
    if (!transaction.Started()) {
        Fail("upload: cannot begin", writer_);
        return AttachOutcome::Failed;
    }
    long long id = 0;
    {
        ResetOnExit reset(findByHostfile_);
        findByHostfile_.Bind(1, name);
        const int result = findByHostfile_.Step();
        if (result == SQLITE_DONE) return AttachOutcome::UnknownHostfile;
        if (result != SQLITE_ROW) {
            Fail("upload: cannot look the hostfile up", writer_);
            return AttachOutcome::Failed;
        }
        if (findByHostfile_.ColumnInteger(1) != 0) return AttachOutcome::AlreadyAttached;
        if (uploader) {
            if (findByHostfile_.Column(2) != uploader->address) return AttachOutcome::NotCreator;
            // Records without a creation time (samples, earlier versions) are closed.
            const long long created = findByHostfile_.ColumnInteger(3);
            // The last second still counts: created at 1000 with a window of 600, an upload at
            // 1600 passes and one at 1601 is too late.
            if (created <= 0 || uploader->time - created > uploader->windowSeconds) {
                return AttachOutcome::WindowClosed;
            }
        }
        id = findByHostfile_.ColumnInteger(0);
    }
    // Written and synced under a working name, renamed into place, then the
    // mark committed: a crash before the commit leaves a file that no record
    // holds, which the next start deletes.
    const std::string path = FilePath(name);
    const std::string working = FilePath(UploadWorkingName(name));
    if (!platform::WriteNewDurableFile(working, content)) {
        // Saved at once, because the unlink that follows may overwrite errno.
        const int errorNumber = errno;
        ::unlink(working.c_str());
        FailFile("upload: cannot write " + name, errorNumber);
        return AttachOutcome::Failed;
    }
    Step("upload-written");
    {
        ResetOnExit reset(markFile_);
        markFile_.Bind(1, id);
        // The mark is set inside the open transaction, so a rename or sync that fails below
        // returns without committing it.
        if (markFile_.Step() != SQLITE_DONE) {
            Fail("upload: cannot mark the record", writer_);
            ::unlink(working.c_str());
            return AttachOutcome::Failed;
        }
    }
    if (::rename(working.c_str(), path.c_str()) != 0) {
        const int errorNumber = errno;
        ::unlink(working.c_str());
        FailFile("upload: cannot rename " + name, errorNumber);
        return AttachOutcome::Failed;
    }
    // A rename is sure to survive a power cut only once its directory is synced. Committing
    // earlier could leave a record marked as having a file whose name was lost.
    if (!platform::SyncDirectory(fileDirectory_)) {
        const int errorNumber = errno;
        ::unlink(path.c_str());
        FailFile("upload: cannot sync the file directory", errorNumber);
        return AttachOutcome::Failed;
    }
    Step("upload-renamed");
    // By now the file bears its final name, so undoing the upload means deleting path, no longer
    // working.
    if (!transaction.Commit()) {
        Fail("upload: cannot commit", writer_);
        ::unlink(path.c_str());
        return AttachOutcome::Failed;
    }
    fileVersion_.fetch_add(1);
    generation_.fetch_add(1);
    Step("upload-committed");
    return AttachOutcome::Attached;
}

// Makes at most two attempts, both under the same lock, so no other write comes between them.
RemoveOutcome ContributionStore::Remove(std::string_view xmlfile, std::string_view contributor,
                                        std::string_view password) {
    const std::lock_guard lock(writeMutex_);
    RemoveOutcome outcome = RemoveLocked(xmlfile, contributor, password);
    // A removal frees space, so it must work on a full disk too: the space
    // kept in reserve is given to it, and taken again once there is room.
    if (outcome == RemoveOutcome::Failed && !reservePath_.empty() && ::unlink(reservePath_.c_str()) == 0) {
        FailFile("remove: the disk may be full; the reserve is freed for the removal", ENOSPC);
        outcome = RemoveLocked(xmlfile, contributor, password);
    }
    if (outcome == RemoveOutcome::Removed) KeepReserve();
    return outcome;
}

// Expects writeMutex_ to be held by the caller. The transaction ends with this function, so Remove
// can call it again and begin a fresh one.
RemoveOutcome ContributionStore::RemoveLocked(std::string_view xmlfile, std::string_view contributor,
                                              std::string_view password) {
    Transaction transaction(writer_);
    if (!transaction.Started()) {
        Fail("remove: cannot begin", writer_);
        return RemoveOutcome::Failed;
    }
    long long id = 0;
    std::string hostfile;
    bool hasFile = false;
    std::uint64_t bytes = 0;
    {
        ResetOnExit reset(findByXmlfile_);
        findByXmlfile_.Bind(1, xmlfile);
        const int result = findByXmlfile_.Step();
        if (result == SQLITE_DONE) return RemoveOutcome::NotFound;
        if (result != SQLITE_ROW) {
            Fail("remove: cannot look the xmlfile up", writer_);
            return RemoveOutcome::Failed;
        }
        if (findByXmlfile_.Column(1) != contributor || findByXmlfile_.Column(2) != password) {
            return RemoveOutcome::NotOwner;
        }
        id = findByXmlfile_.ColumnInteger(0);
        // Copied into a string because the column's text belongs to SQLite and is gone once the
        // statement is reset at the end of the block.
        hostfile = findByXmlfile_.Column(3);
        hasFile = findByXmlfile_.ColumnInteger(4) != 0;
        bytes = static_cast<std::uint64_t>(findByXmlfile_.ColumnInteger(5));
    }
    {
        ResetOnExit reset(remove_);
        remove_.Bind(1, id);
        if (remove_.Step() != SQLITE_DONE) {
            Fail("remove: cannot delete the record", writer_);
            return RemoveOutcome::Failed;
        }
    }
    // The file is only moved aside before the commit: a crash then leaves the
    // record with its file aside, which the next start puts back; after the
    // commit the aside file belongs to no record and goes.
    const std::string path = FilePath(hostfile);
    const std::string aside = FilePath(AsideName(hostfile));
    bool moved = false;
    if (hasFile) {
        if (::rename(path.c_str(), aside.c_str()) == 0) {
            moved = true;
        } else if (const int errorNumber = errno; errorNumber != ENOENT) {
            FailFile("remove: cannot move " + hostfile + " aside", errorNumber);
            return RemoveOutcome::Failed;
        }
        // The move has to be on disk before the commit. If the sync fails, the file gets its name
        // back, since the record stays.
        if (moved && !platform::SyncDirectory(fileDirectory_)) {
            const int errorNumber = errno;
            ::rename(aside.c_str(), path.c_str());
            FailFile("remove: cannot sync the file directory", errorNumber);
            return RemoveOutcome::Failed;
        }
        Step("remove-aside");
    }
    if (!transaction.Commit()) {
        Fail("remove: cannot commit", writer_);
        // The record is still there and still marked as having a file, so the file must return to
        // the name it is looked up by.
        if (moved) ::rename(aside.c_str(), path.c_str());
        return RemoveOutcome::Failed;
    }
    --count_;
    // The smaller value is taken so that the unsigned total stops at 0 instead of wrapping to a
    // huge number, which would make Save refuse every growing record.
    listBytes_ -= std::min(bytes, listBytes_);
    fileVersion_.fetch_add(1);
    generation_.fetch_add(1);
    Step("remove-committed");
    // The record is already gone for good, so a failed delete is logged and the outcome stays
    // Removed.
    if (moved && ::unlink(aside.c_str()) != 0) {
        const int errorNumber = errno;
        FailFile("remove: cannot delete " + hostfile, errorNumber);
    }
    Step("remove-deleted");
    return RemoveOutcome::Removed;
}

// Returns the whole library as one text, or null when the database cannot be read. The body is
// shared and constant: a caller may go on sending an old copy while a newer one takes its place in
// the cache.
std::shared_ptr<const std::string> ContributionStore::ListBody() {
    // Every change committed before this call has counted itself in the
    // generation, so a copy built at this generation or later holds it.
    const std::uint64_t wanted = generation_.load();
    // Takes only cacheMutex_, and briefly, so a current copy is handed out without waiting for a
    // rebuild or a database read.
    const auto cached = [&]() -> std::shared_ptr<const std::string> {
        const std::lock_guard cache(cacheMutex_);
        return cachedList_ && cachedGeneration_ >= wanted ? cachedList_ : nullptr;
    };
    if (auto body = cached()) return body;

    // One rebuild at a time: the requests that waited take its result rather
    // than each building the same list again.
    std::unique_lock lock(separateReader_ ? readMutex_ : writeMutex_);
    if (auto body = cached()) return body;
    // Read before the records, so that the copy never looks newer than it is.
    const std::uint64_t generation = generation_.load();
    auto body = std::make_shared<std::string>();
    // Leaves a sixteenth for growth, for example 1700 bytes after a list of 1600, so that a
    // slightly longer list is built without moving the text.
    body->reserve(lastListSize_ + lastListSize_ / 16);
    {
        ResetOnExit reset(list_);
        int result = SQLITE_ROW;
        while ((result = list_.Step()) == SQLITE_ROW) {
            for (int field = 0; field < static_cast<int>(RecordFieldCount); ++field) {
                if (field != 0) *body += FieldSeparator;
                *body += list_.Column(field);
            }
            *body += RecordSeparator;
        }
        // A list cut short by a read error is no list: never cached nor sent.
        if (result != SQLITE_DONE) {
            Fail("list: cannot read the contributions", separateReader_ ? reader_ : writer_);
            return nullptr;
        }
    }
    lastListSize_ = body->size();
    const std::lock_guard cache(cacheMutex_);
    // A copy of an older generation never replaces a newer one in the cache.
    if (cachedGeneration_ <= generation) {
        cachedList_ = body;
        cachedGeneration_ = generation;
    }
    return body;
}

// The database decides whether the file exists: a name that no record holds, or whose record has
// no file yet, ends here as NotFound without touching the disk. The lock is released before the
// file is read, so a large file does not hold up other readers.
ReadOutcome ContributionStore::ReadFile(std::string_view name, std::string& content) {
    {
        std::unique_lock lock(separateReader_ ? readMutex_ : writeMutex_);
        ResetOnExit reset(hasFile_);
        hasFile_.Bind(1, name);
        const int result = hasFile_.Step();
        if (result == SQLITE_DONE) return ReadOutcome::NotFound;
        if (result != SQLITE_ROW) {
            Fail("read: cannot look the file up", separateReader_ ? reader_ : writer_);
            return ReadOutcome::Failed;
        }
        if (hasFile_.ColumnInteger(0) == 0) return ReadOutcome::NotFound;
    }
    if (platform::ReadRegularFile(FilePath(name), content)) return ReadOutcome::Found;
    // Gone between the look-up and the read: removed meanwhile.
    const int errorNumber = errno;
    if (errorNumber == ENOENT) return ReadOutcome::NotFound;
    FailFile("read: cannot read " + std::string(name), errorNumber);
    return ReadOutcome::Failed;
}

// A failed lookup gives false as well, the same answer as for an unknown xmlfile.
bool ContributionStore::Contains(std::string_view xmlfile) {
    std::unique_lock lock(separateReader_ ? readMutex_ : writeMutex_);
    ResetOnExit reset(contains_);
    contains_.Bind(1, xmlfile);
    return contains_.Step() == SQLITE_ROW;
}

std::optional<ContributionStore::FileLabel> ContributionStore::DescribeFile(std::string_view hostfile) {
    std::unique_lock lock(separateReader_ ? readMutex_ : writeMutex_);
    ResetOnExit reset(describeFile_);
    describeFile_.Bind(1, hostfile);
    if (describeFile_.Step() != SQLITE_ROW) return std::nullopt;
    // Both texts are copied while the row is still current; the guard resets the statement only
    // after the result is built.
    return FileLabel{std::string(describeFile_.Column(0)), std::string(describeFile_.Column(1))};
}

// Absent and unreadable files both become nullopt here; a caller that must tell them apart needs
// the overload with the outcome.
std::optional<std::string> ContributionStore::ReadFile(std::string_view name) {
    std::string content;
    if (ReadFile(name, content) != ReadOutcome::Found) return std::nullopt;
    return content;
}

// Asks the database instead of using count_, which belongs to writeMutex_; with a separate reader
// the call therefore does not wait for a running write. An error gives -1, so it cannot be taken
// for an empty library.
std::int64_t ContributionStore::Count() {
    std::unique_lock lock(separateReader_ ? readMutex_ : writeMutex_);
    ResetOnExit reset(countAll_);
    if (countAll_.Step() == SQLITE_ROW) return countAll_.ColumnInteger(0);
    Fail("count: cannot count the contributions", separateReader_ ? reader_ : writer_);
    return -1;
}

// The presence of the row is the mark; its value is not looked at. A read error is logged and
// answered as not seeded.
bool ContributionStore::IsSeeded() {
    std::unique_lock lock(separateReader_ ? readMutex_ : writeMutex_);
    ResetOnExit reset(getMeta_);
    getMeta_.Bind(1, std::string_view("seeded"));
    const int result = getMeta_.Step();
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        Fail("seed: cannot read the mark", separateReader_ ? reader_ : writer_);
    }
    return result == SQLITE_ROW;
}

// Runs outside any Transaction, so SQLite commits the statement by itself. Marking twice only
// replaces the row.
bool ContributionStore::MarkSeeded() {
    const std::lock_guard lock(writeMutex_);
    ResetOnExit reset(setMeta_);
    setMeta_.Bind(1, std::string_view("seeded"));
    setMeta_.Bind(2, std::string_view("1"));
    if (setMeta_.Step() == SQLITE_DONE) return true;
    Fail("seed: cannot write the mark", writer_);
    return false;
}

}  // namespace zqc::server
