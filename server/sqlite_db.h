#pragma once
// A thin owner of an SQLite connection and its prepared statements; text is
// bound and read as blobs so that the bytes stay exactly as given.

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace zqc::server {

/// One prepared statement; reset and cleared of its bindings by Reset.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    /// False when the SQL did not compile.
    bool Valid() const { return statement_ != nullptr; }

    /// Binds bytes (as a blob, copied) to the 1-based parameter index.
    void Bind(int index, std::string_view bytes);
    void Bind(int index, long long number);

    /// One step: SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();

    /// The bytes of column index (0-based) of the current row.
    std::string_view Column(int index) const;
    long long ColumnInteger(int index) const;

    /// Back to before the first step, with every binding cleared.
    void Reset();

private:
    sqlite3_stmt* statement_ = nullptr;
};

/// Resets a statement however the function that used it leaves.
class ResetOnExit {
public:
    explicit ResetOnExit(Statement& statement) : statement_(statement) {}
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;
    ~ResetOnExit() { statement_.Reset(); }

private:
    Statement& statement_;
};

/// An open connection, closed when destroyed.
class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    /// Opens (creating it when missing) the database at path; false with a
    /// message in error when that fails.
    bool Open(const std::string& path, std::string& error);

    /// Runs SQL that returns no rows; false on failure.
    bool Execute(std::string_view sql);

    /// Compiles one statement for this connection.
    Statement Prepare(std::string_view sql) { return Statement(db_, sql); }

    /// The text of the last error on this connection.
    std::string LastError() const;

    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

/// Rolls back an open transaction unless Commit succeeded.
class Transaction {
public:
    /// Starts an IMMEDIATE transaction (the write lock is taken at once, so
    /// the checks made inside hold until the commit).
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    /// True when the transaction began.
    bool Started() const { return started_; }
    /// Commits; false (and rolled back) when the commit fails.
    bool Commit();

private:
    Database& db_;
    bool started_ = false;
    bool done_ = false;
};

}  // namespace zqc::server
