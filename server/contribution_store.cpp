#include "server/contribution_store.h"

#include <filesystem>
#include <system_error>

#include "platform/file_replace.h"
#include "protocol/list.h"

namespace zqc::server {

namespace {

constexpr std::string_view Schema = R"sql(
CREATE TABLE IF NOT EXISTS contributions (
    id INTEGER PRIMARY KEY,
    xmlfile BLOB NOT NULL UNIQUE,
    xmlsubv BLOB NOT NULL,
    hostfile BLOB NOT NULL UNIQUE,
    download BLOB NOT NULL,
    file BLOB NOT NULL,
    date BLOB NOT NULL,
    contributor BLOB NOT NULL,
    password BLOB NOT NULL,
    zqversion BLOB NOT NULL,
    osx BLOB NOT NULL,
    sdescription BLOB NOT NULL,
    ldescription BLOB NOT NULL,
    category BLOB NOT NULL,
    tags BLOB NOT NULL,
    tagwindow BLOB NOT NULL,
    taglinux BLOB NOT NULL,
    tagmac BLOB NOT NULL,
    zqpostlink BLOB NOT NULL,
    has_file INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS meta (key BLOB PRIMARY KEY, value BLOB NOT NULL);
)sql";

std::string FieldList() {
    std::string list;
    for (const std::string_view key : RecordKeys) {
        if (!list.empty()) list += ", ";
        list += key;
    }
    return list;
}

std::string InsertSql() {
    std::string sql = "INSERT INTO contributions (" + FieldList() + ") VALUES (";
    for (std::size_t i = 0; i < RecordFieldCount; ++i) sql += i == 0 ? "?" : ", ?";
    return sql + ")";
}

std::string UpdateSql() {
    std::string sql = "UPDATE contributions SET ";
    for (std::size_t i = 0; i < RecordFieldCount; ++i) {
        if (i != 0) sql += ", ";
        sql += std::string(RecordKeys[i]) + " = ?" + std::to_string(i + 1);
    }
    // A changed hostfile names a file that is not stored yet.
    return sql + ", has_file = (has_file AND hostfile = ?3) WHERE id = ?19";
}

void BindRecord(Statement& statement, const ContributionRecord& record) {
    for (std::size_t i = 0; i < RecordFieldCount; ++i) statement.Bind(static_cast<int>(i + 1), record[i]);
}

// Clears the statement however the function leaves.
class ResetOnExit {
public:
    explicit ResetOnExit(Statement& statement) : statement_(statement) {}
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;
    ~ResetOnExit() { statement_.Reset(); }

private:
    Statement& statement_;
};

}  // namespace

std::unique_ptr<ContributionStore> ContributionStore::Open(const std::string& databasePath,
                                                           const std::string& fileDirectory, std::string& error) {
    std::unique_ptr<ContributionStore> store(new ContributionStore());
    store->fileDirectory_ = fileDirectory;
    store->separateReader_ = databasePath != ":memory:";
    if (!store->writer_.Open(databasePath, error)) return nullptr;
    if (store->separateReader_ && !store->reader_.Open(databasePath, error)) return nullptr;
    if (!store->Prepare(error)) return nullptr;

    // Hidden names are never safe names: they are working files of a write
    // that did not finish.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fileDirectory, ignored)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.front() == '.') std::filesystem::remove(entry.path(), ignored);
    }
    return store;
}

ContributionStore::~ContributionStore() = default;

bool ContributionStore::Prepare(std::string& error) {
    // WAL lets the list be read while a write commits; FULL syncs the log at
    // every commit, so an answered write survives a crash of the machine too.
    if (!writer_.Execute("PRAGMA journal_mode=WAL") || !writer_.Execute("PRAGMA synchronous=FULL") ||
        !writer_.Execute(Schema)) {
        error = "cannot set up the database: " + writer_.LastError();
        return false;
    }
    Database& reads = separateReader_ ? reader_ : writer_;
    const std::string fields = FieldList();
    findByXmlfile_ = writer_.Prepare("SELECT id, contributor, password, hostfile, has_file FROM contributions "
                                     "WHERE xmlfile = ?1");
    findByHostfile_ = writer_.Prepare("SELECT id, has_file FROM contributions WHERE hostfile = ?1");
    insert_ = writer_.Prepare(InsertSql());
    update_ = writer_.Prepare(UpdateSql());
    markFile_ = writer_.Prepare("UPDATE contributions SET has_file = 1 WHERE id = ?1");
    remove_ = writer_.Prepare("DELETE FROM contributions WHERE id = ?1");
    setMeta_ = writer_.Prepare("INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)");
    list_ = reads.Prepare("SELECT " + fields + " FROM contributions ORDER BY id");
    hasFile_ = reads.Prepare("SELECT has_file FROM contributions WHERE hostfile = ?1");
    count_ = reads.Prepare("SELECT count(*) FROM contributions");
    getMeta_ = reads.Prepare("SELECT value FROM meta WHERE key = ?1");
    for (const Statement* statement : {&findByXmlfile_, &findByHostfile_, &insert_, &update_, &markFile_, &remove_,
                                       &setMeta_, &list_, &hasFile_, &count_, &getMeta_}) {
        if (!statement->Valid()) {
            error = "cannot prepare the database statements: " + writer_.LastError();
            return false;
        }
    }
    return true;
}

std::string ContributionStore::FilePath(std::string_view name) const {
    return (std::filesystem::path(fileDirectory_) / std::string(name)).string();
}

SaveOutcome ContributionStore::Save(const ContributionRecord& record) {
    const std::lock_guard lock(writeMutex_);
    Transaction transaction(writer_);
    if (!transaction.Started()) return SaveOutcome::Failed;

    std::optional<long long> existing;
    {
        ResetOnExit reset(findByXmlfile_);
        findByXmlfile_.Bind(1, record[FieldXmlfile]);
        if (findByXmlfile_.Step() == SQLITE_ROW) {
            if (findByXmlfile_.Column(1) != record[FieldContributor] ||
                findByXmlfile_.Column(2) != record[FieldPassword]) {
                return SaveOutcome::NotOwner;
            }
            if (findByXmlfile_.Column(3) != record[FieldHostfile] && findByXmlfile_.ColumnInteger(4) != 0) {
                return SaveOutcome::HostfileLocked;
            }
            existing = findByXmlfile_.ColumnInteger(0);
        }
    }
    {
        ResetOnExit reset(findByHostfile_);
        findByHostfile_.Bind(1, record[FieldHostfile]);
        if (findByHostfile_.Step() == SQLITE_ROW && (!existing || findByHostfile_.ColumnInteger(0) != *existing)) {
            return SaveOutcome::HostfileTaken;
        }
    }
    Statement& write = existing ? update_ : insert_;
    {
        ResetOnExit reset(write);
        BindRecord(write, record);
        if (existing) write.Bind(19, *existing);
        if (write.Step() != SQLITE_DONE) return SaveOutcome::Failed;
    }
    if (!transaction.Commit()) return SaveOutcome::Failed;
    generation_.fetch_add(1);
    return existing ? SaveOutcome::Updated : SaveOutcome::Created;
}

AttachOutcome ContributionStore::Attach(const std::string& name, std::string_view content) {
    const std::lock_guard lock(writeMutex_);
    Transaction transaction(writer_);
    if (!transaction.Started()) return AttachOutcome::Failed;
    long long id = 0;
    {
        ResetOnExit reset(findByHostfile_);
        findByHostfile_.Bind(1, name);
        if (findByHostfile_.Step() != SQLITE_ROW) return AttachOutcome::UnknownHostfile;
        if (findByHostfile_.ColumnInteger(1) != 0) return AttachOutcome::AlreadyAttached;
        id = findByHostfile_.ColumnInteger(0);
    }
    {
        ResetOnExit reset(markFile_);
        markFile_.Bind(1, id);
        if (markFile_.Step() != SQLITE_DONE) return AttachOutcome::Failed;
    }
    // Written to a hidden file, synced and renamed into place: the name never
    // shows a partial file. The lock keeps the record and the file in step.
    const std::string path = FilePath(name);
    if (!platform::ReplaceFileContent(path, content)) return AttachOutcome::Failed;
    if (!transaction.Commit()) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return AttachOutcome::Failed;
    }
    generation_.fetch_add(1);
    return AttachOutcome::Attached;
}

RemoveOutcome ContributionStore::Remove(std::string_view xmlfile, std::string_view contributor,
                                        std::string_view password) {
    const std::lock_guard lock(writeMutex_);
    Transaction transaction(writer_);
    if (!transaction.Started()) return RemoveOutcome::Failed;
    long long id = 0;
    std::string hostfile;
    bool hasFile = false;
    {
        ResetOnExit reset(findByXmlfile_);
        findByXmlfile_.Bind(1, xmlfile);
        if (findByXmlfile_.Step() != SQLITE_ROW) return RemoveOutcome::NotFound;
        if (findByXmlfile_.Column(1) != contributor || findByXmlfile_.Column(2) != password) {
            return RemoveOutcome::NotOwner;
        }
        id = findByXmlfile_.ColumnInteger(0);
        hostfile = findByXmlfile_.Column(3);
        hasFile = findByXmlfile_.ColumnInteger(4) != 0;
    }
    {
        ResetOnExit reset(remove_);
        remove_.Bind(1, id);
        if (remove_.Step() != SQLITE_DONE) return RemoveOutcome::Failed;
    }
    // The file is moved aside first, so that a failed commit can put it back
    // and a crash leaves only a hidden file, which the next start removes.
    const std::string path = FilePath(hostfile);
    const std::string aside = FilePath("." + hostfile + ".removed");
    std::error_code error;
    if (hasFile) {
        std::filesystem::rename(path, aside, error);
        if (error && error != std::errc::no_such_file_or_directory) return RemoveOutcome::Failed;
    }
    if (!transaction.Commit()) {
        if (hasFile && !error) std::filesystem::rename(aside, path, error);
        return RemoveOutcome::Failed;
    }
    generation_.fetch_add(1);
    if (hasFile) std::filesystem::remove(aside, error);
    return RemoveOutcome::Removed;
}

std::shared_ptr<const std::string> ContributionStore::ListBody() {
    // Every change committed before this call has counted itself in the
    // generation, so a copy built at this generation or later holds it.
    const std::uint64_t wanted = generation_.load();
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
    body->reserve(lastListSize_ + lastListSize_ / 16);
    {
        ResetOnExit reset(list_);
        while (list_.Step() == SQLITE_ROW) {
            for (int field = 0; field < static_cast<int>(RecordFieldCount); ++field) {
                if (field != 0) *body += FieldSeparator;
                *body += list_.Column(field);
            }
            *body += RecordSeparator;
        }
    }
    lastListSize_ = body->size();
    const std::lock_guard cache(cacheMutex_);
    if (cachedGeneration_ <= generation) {
        cachedList_ = body;
        cachedGeneration_ = generation;
    }
    return body;
}

std::optional<std::string> ContributionStore::ReadFile(std::string_view name) {
    {
        std::unique_lock lock(separateReader_ ? readMutex_ : writeMutex_);
        ResetOnExit reset(hasFile_);
        hasFile_.Bind(1, name);
        if (hasFile_.Step() != SQLITE_ROW || hasFile_.ColumnInteger(0) == 0) return std::nullopt;
    }
    std::string content;
    if (!platform::ReadWholeFile(FilePath(name), content)) return std::nullopt;
    return content;
}

std::int64_t ContributionStore::Count() {
    std::unique_lock lock(separateReader_ ? readMutex_ : writeMutex_);
    ResetOnExit reset(count_);
    return count_.Step() == SQLITE_ROW ? count_.ColumnInteger(0) : 0;
}

bool ContributionStore::IsSeeded() {
    std::unique_lock lock(separateReader_ ? readMutex_ : writeMutex_);
    ResetOnExit reset(getMeta_);
    getMeta_.Bind(1, std::string_view("seeded"));
    return getMeta_.Step() == SQLITE_ROW;
}

bool ContributionStore::MarkSeeded() {
    const std::lock_guard lock(writeMutex_);
    ResetOnExit reset(setMeta_);
    setMeta_.Bind(1, std::string_view("seeded"));
    setMeta_.Bind(2, std::string_view("1"));
    return setMeta_.Step() == SQLITE_DONE;
}

}  // namespace zqc::server
