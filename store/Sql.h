#pragma once
// The ledger's few ways of speaking to its database: a connection (an SQLite file, or a
// PostgreSQL database where the build has libpq), a prepared statement that throws LedgerError
// naming the ledger, a script run, an import's page cache and a write transaction. SQL written
// here is portable: `?` placeholders, INTEGER/TEXT/BLOB, ON CONFLICT; the PostgreSQL side turns
// `?` into `$n`, INTEGER into BIGINT and BLOB into BYTEA. Only the ledger's own files include it.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ledger/Ledger.h"

namespace ledger::sql {

namespace fs = std::filesystem;

inline std::string Described(const fs::path& path) { return "账本 " + path.string(); }

// Another program importing into the same ledger holds it this long at most before we give up.
inline constexpr int kBusyMilliseconds = 2000;

// A prepared statement of a database other than SQLite; SQLite's own is called directly, so an
// import's million binds cost no virtual call. Texts and blobs are copied when bound.
class BackendStatement {
public:
    virtual ~BackendStatement() = default;
    virtual void Bind(int i, std::int64_t value) = 0;
    virtual void Bind(int i, std::string_view text) = 0;
    virtual void BindBlob(int i, std::string_view bytes) = 0;
    virtual bool Step() = 0;
    virtual void Reset(bool clearBindings) = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual std::string_view Text(int column) const = 0;
    virtual std::string_view Blob(int column) const = 0;
    // A bulk statement's end: its rows are all written, or it throws.
    virtual void Finish() {}
};

// One open database. SQLite's handle is at hand (Sqlite()) for the few things only it has; every
// other difference is a member here.
class Connection {
public:
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The SQLite handle; null for PostgreSQL.
    sqlite3* Sqlite() const { return sqlite_; }
    bool IsPostgres() const { return sqlite_ == nullptr; }

    // A statement for another database (never called for SQLite). Every member is defined here or
    // pure, so that the PostgreSQL module (Postgres.h) builds on this class without the ledger's
    // library.
    virtual std::unique_ptr<BackendStatement> Prepare(const std::string&, const fs::path& path)
    {
        throw LedgerError(Described(path) + " 无法读取：no statements of this kind");
    }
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

protected:
    explicit Connection(sqlite3* sqlite) : sqlite_(sqlite) {}

private:
    sqlite3* sqlite_;
};

// Why a call on an SQLite file failed, naming the ledger: "已损坏（…）" for a page SQLite's own
// checks refused, else `what` ("无法读取") and SQLite's message.
std::string FailureText(sqlite3* db, const fs::path& path, std::string_view what);
// Nothing reads the whole file on opening (a command's time would grow with every employer's
// data): each page is checked as it is read instead, and a damaged one refused before it is used.
void CheckPagesAsRead(sqlite3* db);

// An SQLite file, opened read-write (never created here); throws LedgerError.
std::unique_ptr<Connection> OpenSqlite(const fs::path& path);

// A statement's columns are all the tables' own integers, texts and blobs: no sums, no values of
// the server's own types (Connection::PreparePlain).
struct PlainColumns {};

class Statement {
public:
    Statement(Connection* db, const std::string& sql, const fs::path& path, PlainColumns)
        : Statement(db, sql, path, true)
    {}
    Statement(Connection* db, const std::string& sql, const fs::path& path) : Statement(db, sql, path, false)
    {}
    Statement(std::unique_ptr<BackendStatement> other, const fs::path& path)
        : db_(nullptr), path_(path), other_(std::move(other))
    {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t value)
    {
        if (other_)
            other_->Bind(i, value);
        else
            sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    Statement& Bind(int i, std::string_view text)
    {
        if (other_)
            other_->Bind(i, text);
        else
            sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row.
    bool Step()
    {
        if (other_)
            return other_->Step();
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        sqlite3_reset(stmt_);
        Fail(rc == SQLITE_BUSY ? "正被另一个程序使用" : "无法使用");
    }
    void Run()
    {
        Step();
        Reset();
    }
    void Reset()
    {
        if (other_) {
            other_->Reset(true);
            return;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // Ends a bulk statement (Connection::PrepareBulk).
    void Finish()
    {
        if (other_)
            other_->Finish();
    }
    // For the next row of a loop that binds every parameter each time: no bindings to clear.
    void Again()
    {
        if (other_)
            other_->Reset(false);
        else
            sqlite3_reset(stmt_);
    }
    // Bound as it is, not copied: the text must stay until the next Reset or Again.
    Statement& BindStatic(int i, std::string_view text)
    {
        if (other_)
            other_->Bind(i, text);
        else
            sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return *this;
    }
    // Bound as it is: the bytes must stay until the next Reset.
    Statement& BindBlob(int i, std::string_view bytes)
    {
        if (other_)
            other_->BindBlob(i, bytes);
        else
            sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        return *this;
    }
    std::int64_t Int(int column) const
    {
        return other_ ? other_->Int(column) : sqlite3_column_int64(stmt_, column);
    }
    std::string_view Blob(int column) const
    {
        if (other_)
            return other_->Blob(column);
        const void* data = sqlite3_column_blob(stmt_, column);
        return data == nullptr
            ? std::string_view()
            : std::string_view(static_cast<const char*>(data),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    std::string_view Text(int column) const
    {
        if (other_)
            return other_->Text(column);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text == nullptr
            ? std::string_view()
            : std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }

private:
    Statement(Connection* db, const std::string& sql, const fs::path& path, bool plain)
        : db_(db->Sqlite()), path_(path)
    {
        if (db_ == nullptr) {
            other_ = plain ? db->PreparePlain(sql, path) : db->Prepare(sql, path);
            return;
        }
        if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt_, nullptr) != SQLITE_OK)
            Fail("无法读取");
    }
    [[noreturn]] void Fail(const std::string& what) const;
    sqlite3* db_;
    const fs::path& path_;
    sqlite3_stmt* stmt_ = nullptr;
    std::unique_ptr<BackendStatement> other_;
};

// Runs a script of statements; throws LedgerError ("无法写入") naming the ledger.
inline void Execute(Connection* db, const char* sql, const fs::path& path) { db->Execute(sql, path); }

// An import's page cache: room for 100,000 people's rows without spilling half-done pages to the
// file. Reading needs none of it, so the report stays small. Nothing for a server's database.
class ImportCache {
public:
    explicit ImportCache(Connection* db);
    ~ImportCache();
    ImportCache(const ImportCache&) = delete;
    ImportCache& operator=(const ImportCache&) = delete;

private:
    sqlite3* db_;
};

// A write transaction, rolled back unless committed. In SQLite BEGIN IMMEDIATE: the write lock
// from the start, so a second importer waits at the door (for the busy timeout) and never
// half-way.
class Transaction {
public:
    Transaction(Connection* db, const fs::path& path);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection* db_;
    const fs::path& path_;
    bool done_ = false;
};

} // namespace ledger::sql
