/*
 * Wraps SQLite's C interface in objects that release what they hold: Database the connection,
 * Statement a compiled query, Transaction an uncommitted change. Failures come back as false, a
 * result code or an invalid Statement, with the text in LastError. A statement is bound, stepped,
 * read and then Reset before it is bound again.
 */
#include "server/sqlite_db.h"

#include <utility>

namespace zqc::server {

Statement::Statement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement_,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

Statement::Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

// The statement held so far is finalized first; without the self check, a move onto itself would
// destroy it.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::Bind(int index, std::string_view bytes) {
    // A zero-length blob with a null pointer would bind NULL.
    static const char empty = '\0';
    sqlite3_bind_blob(statement_, index, bytes.empty() ? &empty : bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
}

void Statement::Bind(int index, long long number) { sqlite3_bind_int64(statement_, index, number); }

int Statement::Step() { return sqlite3_step(statement_); }

// The view points into SQLite's memory and ends with the next Step, Reset or destruction, so copy
// what must last. NULL and an empty blob both come out empty.
std::string_view Statement::Column(int index) const {
    const void* bytes = sqlite3_column_blob(statement_, index);
    const int size = sqlite3_column_bytes(statement_, index);
    if (bytes == nullptr || size <= 0) return {};
    return {static_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

long long Statement::ColumnInteger(int index) const { return sqlite3_column_int64(statement_, index); }

void Statement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

// sqlite3_close_v2 lets a Statement outlive its Database: the connection lingers until the last
// one is finalized.
Database::~Database() { sqlite3_close_v2(db_); }

bool Database::Open(const std::string& path, std::string& error) {
    // NOMUTEX means that two threads must not use this connection at once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed after reading it.
        error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    // Another connection of the process may hold the write lock for a moment.
    sqlite3_busy_timeout(db_, 10'000);
    return true;
}

bool Database::Execute(std::string_view sql) {
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    return sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Database::LastError() const { return db_ != nullptr ? sqlite3_errmsg(db_) : "no database"; }

Transaction::Transaction(Database& db) : db_(db) { started_ = db_.Execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // When BEGIN failed, there is nothing of its own to roll back, and an outer transaction stays
    // untouched.
    if (started_ && !done_) db_.Execute("ROLLBACK");
}

bool Transaction::Commit() {
    if (!started_ || done_) return false;
    if (db_.Execute("COMMIT")) {
        done_ = true;
        return true;
    }
    return false;  // the destructor rolls back
}

}  // namespace zqc::server
