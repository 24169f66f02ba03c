#pragma once
// The ledger's few ways of speaking to its database: a connection (an SQLite file, store/sqlite/,
// or a PostgreSQL database, the module in store/postgres/), a prepared statement that throws
// LedgerError naming the ledger, a script run, an import's page cache and a write transaction.
// No driver's handle is handed out: what one database does otherwise than the other is its
// connection's Dialect or a member of the connection. SQL written here is portable: `?`
// placeholders, INTEGER/TEXT/BLOB, ON CONFLICT; the PostgreSQL side turns `?` into `$n`, INTEGER
// into BIGINT and BLOB into BYTEA. Only the store's and the use cases' own files include it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/MonthScan.h"
#include "store/Store.h"

namespace ledger::sql {

namespace fs = std::filesystem;

inline std::string Described(const fs::path& path) { return "账本 " + path.string(); }

// Another program importing into the same ledger holds it this long at most before we give up.
inline constexpr int kBusyMilliseconds = 2000;

// What a database does its own way, filled in by its connection: callers ask what it does,
// never which one it is.
struct Dialect {
    // Rows written by one multi-row INSERT, and the most parameters one statement may carry.
    std::size_t batchRows = 0;
    std::size_t maxParameters = 0;
    // Clerks import at once: the server's function matches an import's people and adds the new
    // ones (talvex_people).
    bool serverAddsPeople = false;
    // The record is the server's to write, who and when too (talvex_record).
    bool serverKeepsRecord = false;
    // Employers are granted to the database's roles, and row-level security keeps each clerk to
    // its own (roster grant); a file's mode is its access control.
    bool grants = false;
    // The ledger's files on this machine: its name with each of these after it (a file's journal
    // beside it); none for a server's database.
    std::span<const char* const> fileSuffixes;
    // The record's triggers (the version-2 upgrade's), and what the version-5 upgrade adds that
    // only this database enforces (null: nothing).
    const char* historyTriggers = "";
    const char* employerConstraints = nullptr;
    // And what the version-6 upgrade adds that only this database enforces (null: nothing).
    const char* runItemConstraints = nullptr;
    // And the version-7 upgrade's statement checks of a month's rows, counted over all of a
    // statement's rows at once (null: nothing, a file's foreign keys check them).
    const char* rowChecks = nullptr;
    // And what the version-8 upgrade adding the one-off incomes' rows adds here (null: nothing).
    const char* lumpRowConstraints = nullptr;
};

// A prepared statement, the connection's own kind. Texts bound by Bind are copied; by BindStatic
// and BindBlob they may be kept as they are (until the next Reset), where the database can.
class BackendStatement {
public:
    virtual ~BackendStatement() = default;
    virtual void Bind(int i, std::int64_t value) = 0;
    virtual void Bind(int i, std::string_view text) = 0;
    virtual void BindStatic(int i, std::string_view text) { Bind(i, text); }
    virtual void BindBlob(int i, std::string_view bytes) = 0;
    virtual bool Step() = 0;
    virtual void Reset(bool clearBindings) = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual std::string_view Text(int column) const = 0;
    virtual std::string_view Blob(int column) const = 0;
    // A bulk statement's end: its rows are all written, or it throws.
    virtual void Finish() {}
};

// One open database. Every member is defined here or pure, so that the PostgreSQL module builds
// on this class without the store's library.
class Connection {
public:
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Dialect& Behaviour() const { return dialect_; }
    // The ledger's own name, which its first employer is given: the file's, or the database's.
    const std::string& Name() const { return name_; }

    // Throws LedgerError ("无法读取") naming the ledger.
    virtual std::unique_ptr<BackendStatement> Prepare(const std::string& sql, const fs::path& path) = 0;
    // The same for a statement whose columns are all the tables' own integers, texts and blobs
    // (PlainColumns below): a server may send them in its binary form, which reads quicker.
    virtual std::unique_ptr<BackendStatement> PreparePlain(const std::string& sql, const fs::path& path)
    {
        return Prepare(sql, path);
    }
    // Another connection as the same user, in a read transaction seeing what this one's (begun by
    // BeginRead) sees, for a worker of a report; null where the database has none (SQLite's
    // workers open the file themselves). Callable from any thread while that transaction lasts.
    virtual std::unique_ptr<Connection> OpenReader(const fs::path&) const { return nullptr; }
    // Rows for `head` ("INSERT INTO table(columns)") taken in bulk, each Step one row of its
    // values bound from 1, and Finish at the end; null where the database has no such way for this
    // user (SQLite, or a table whose row-level security applies to them).
    virtual std::unique_ptr<BackendStatement> PrepareBulk(std::string_view, int, const fs::path&)
    {
        return nullptr;
    }
    // Runs a script; throws LedgerError ("无法写入") naming the ledger.
    virtual void Execute(const char* sql, const fs::path& path) = 0;
    // A write transaction (Transaction below), and a read transaction that sees one state.
    virtual void BeginWrite(const fs::path& path) = 0;
    virtual void BeginRead(const fs::path& path) = 0;
    virtual void Commit(const fs::path& path) = 0;
    virtual void Rollback() noexcept = 0;
    // Who is writing, for the record: the login name, or the database role.
    virtual std::string Who() const = 0;
    // Inside a write transaction: holds the employer against other writers until it ends. SQLite's
    // write transaction holds the whole file already.
    virtual void LockCompany(std::int64_t, const fs::path&) {}
    // The schema's version as the database keeps it; -1 when it cannot be read as a database at
    // all, LastError() saying why. Set inside the upgrade's transaction.
    virtual int SchemaVersion() = 0;
    virtual void SetSchemaVersion(int version, const fs::path& path) = 0;
    // The database's own words for what failed last.
    virtual std::string LastError() const = 0;
    // The database's own check of every page of the file, each problem found a line, none when it
    // is sound; `full` also looks whether each index holds its table's rows. Nothing where the
    // pages are a server's to check.
    virtual std::optional<std::vector<std::string>> CheckPages(bool /*full*/, const fs::path&)
    {
        return std::nullopt;
    }
    // An import's page cache, while `on` (ImportCache below).
    virtual void UseImportCache(bool /*on*/) {}
    // Reads the months' rows on workers of its own, where the database is quicker so (a file read
    // on several connections at once, inside the caller's read transaction; see YearScan.h);
    // false where the caller is to read them in turn on this connection.
    virtual bool ScanInParallel(const fs::path&, std::span<const KeyRange>, const RowDecoder&,
                                const MonthRowsTaker&)
    {
        return false;
    }

protected:
    Connection(const Dialect& dialect, std::string name) : dialect_(dialect), name_(std::move(name)) {}

private:
    Dialect dialect_;
    std::string name_;
};

// An SQLite file, opened read-write (never created here); throws LedgerError.
std::unique_ptr<Connection> OpenSqlite(const fs::path& path);

// A statement's columns are all the tables' own integers, texts and blobs: no sums, no values of
// the server's own types (Connection::PreparePlain).
struct PlainColumns {};

class Statement {
public:
    Statement(Connection* db, const std::string& sql, const fs::path& path) : impl_(db->Prepare(sql, path)) {}
    Statement(Connection* db, const std::string& sql, const fs::path& path, PlainColumns)
        : impl_(db->PreparePlain(sql, path))
    {}
    Statement(std::unique_ptr<BackendStatement> impl, const fs::path& /*path*/) : impl_(std::move(impl)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t value)
    {
        impl_->Bind(i, value);
        return *this;
    }
    Statement& Bind(int i, std::string_view text)
    {
        impl_->Bind(i, text);
        return *this;
    }
    // True while there is a row.
    bool Step() { return impl_->Step(); }
    void Run()
    {
        Step();
        Reset();
    }
    void Reset() { impl_->Reset(true); }
    // Ends a bulk statement (Connection::PrepareBulk).
    void Finish() { impl_->Finish(); }
    // For the next row of a loop that binds every parameter each time: no bindings to clear.
    void Again() { impl_->Reset(false); }
    // Bound as it is, not copied: the text must stay until the next Reset or Again.
    Statement& BindStatic(int i, std::string_view text)
    {
        impl_->BindStatic(i, text);
        return *this;
    }
    // Bound as it is: the bytes must stay until the next Reset.
    Statement& BindBlob(int i, std::string_view bytes)
    {
        impl_->BindBlob(i, bytes);
        return *this;
    }
    std::int64_t Int(int column) const { return impl_->Int(column); }
    std::string_view Blob(int column) const { return impl_->Blob(column); }
    std::string_view Text(int column) const { return impl_->Text(column); }

private:
    std::unique_ptr<BackendStatement> impl_;
};

// Runs a script of statements; throws LedgerError ("无法写入") naming the ledger.
inline void Execute(Connection* db, const char* sql, const fs::path& path) { db->Execute(sql, path); }

// An import's page cache: room for 100,000 people's rows without spilling half-done pages to the
// file. Reading needs none of it, so the report stays small. Nothing for a server's database.
class ImportCache {
public:
    explicit ImportCache(Connection* db) : db_(db) { db_->UseImportCache(true); }
    ~ImportCache() { db_->UseImportCache(false); }
    ImportCache(const ImportCache&) = delete;
    ImportCache& operator=(const ImportCache&) = delete;

private:
    Connection* db_;
};

// A write transaction, rolled back unless committed. In SQLite BEGIN IMMEDIATE: the write lock
// from the start, so a second importer waits at the door (for the busy timeout) and never
// half-way.
class Transaction {
public:
    Transaction(Connection* db, const fs::path& path) : db_(db), path_(path) { db->BeginWrite(path); }
    ~Transaction()
    {
        if (!done_)
            db_->Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit()
    {
        db_->Commit(path_);
        done_ = true;
    }

private:
    Connection* db_;
    const fs::path& path_;
    bool done_ = false;
};

} // namespace ledger::sql
