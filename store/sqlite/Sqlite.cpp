// The statement layer on SQLite: its statements, its connection (scripts, transactions, the
// schema's version, the import cache, the year's reading on workers) and its dialect.
#include "store/sqlite/Sqlite.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/History.h"
#include "store/sqlite/YearScan.h"

namespace ledger::sql {

namespace {

// SQLite's own message, but where the clerk can put it right: a file they may not write to.
std::string ErrorText(sqlite3* db)
{
    // The low byte of an extended code is its primary code, so read-only variants match too:
    // SQLITE_READONLY_DBMOVED is 1032, and 1032 & 0xFF is 8, SQLITE_READONLY.
    if ((sqlite3_extended_errcode(db) & 0xFF) == SQLITE_READONLY)
        return "文件是只读的，没有写入它（或它所在文件夹）的权限";
    return sqlite3_errmsg(db);
}

[[noreturn]] void Throw(sqlite3* db, const fs::path& path, const std::string& what)
{
    throw LedgerError(FailureText(db, path, what));
}

// Called directly, each bind one virtual call: an import binds a million values.
class SqliteStatement final : public BackendStatement {
public:
    SqliteStatement(sqlite3* db, const std::string& sql, const fs::path& path) : db_(db), path_(path)
    {
        // On failure SQLite leaves stmt_ null, so nothing is left to finalize, though the
        // destructor does not run for a constructor that threw.
        if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt_, nullptr) != SQLITE_OK)
            Fail("无法读取");
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void Bind(int i, std::int64_t value) override { sqlite3_bind_int64(stmt_, i, value); }
    void Bind(int i, std::string_view text) override
    {
        // SQLite copies the text, so the caller may reuse its buffer at once. A view whose data
        // pointer is null binds NULL, not an empty string.
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void BindStatic(int i, std::string_view text) override
    {
        // Nothing is copied: the bytes must stay alive and unchanged until the parameter is bound
        // again or the statement is finalized. BindBlob asks the same.
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    void BindBlob(int i, std::string_view bytes) override
    {
        sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    }
    bool Step() override
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Ends the failed run but keeps the connection's error code, from which Fail then builds
        // its message.
        sqlite3_reset(stmt_);
        Fail(rc == SQLITE_BUSY ? "正被另一个程序使用" : "无法使用");
    }
    void Reset(bool clearBindings) override
    {
        // SQLite's reset keeps the bound values, so a parameter not bound again has its value from
        // the run before unless clearBindings is set.
        sqlite3_reset(stmt_);
        if (clearBindings)
            sqlite3_clear_bindings(stmt_);
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string_view Text(int column) const override
    {
        // Asked for before its length, since this call may convert the value and change its byte
        // count. The view points into SQLite's memory and is good only until the next Step, Reset
        // or the statement's end.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text == nullptr
            ? std::string_view()
            : std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    std::string_view Blob(int column) const override
    {
        // SQLite gives null for a zero-length blob as well as for NULL, so both come back as an
        // empty view.
        const void* data = sqlite3_column_blob(stmt_, column);
        return data == nullptr
            ? std::string_view()
            : std::string_view(static_cast<const char*>(data),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { Throw(db_, path_, what); }

    sqlite3* db_;
    // A reference: the path given to Prepare must outlive the statement.
    const fs::path& path_;
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kHistoryTriggers =
    "CREATE TRIGGER history_kept BEFORE UPDATE ON history "
    "BEGIN SELECT RAISE(ABORT, 'the record of what was done is never changed'); END;\n"
    "CREATE TRIGGER history_not_removed BEFORE DELETE ON history "
    "BEGIN SELECT RAISE(ABORT, 'the record of what was done is never changed'); END;\n";

// SQLite keeps its rollback journal beside the file (and a WAL and its index, had one been asked).
constexpr const char* kFileSuffixes[] = {"", "-journal", "-wal", "-shm"};

// 128 rows of five values keep under the 999 parameters that any SQLite build allows.
constexpr Dialect kSqliteDialect = {
    .batchRows = 128,
    .maxParameters = 999,
    .fileSuffixes = kFileSuffixes,
    .historyTriggers = kHistoryTriggers,
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, std::string name) : Connection(kSqliteDialect, std::move(name)), db_(db) {}
    // With close_v2, a statement that outlives this object keeps the handle alive until it is
    // finalized itself.
    ~SqliteConnection() override { sqlite3_close_v2(db_); }

    sqlite3* Handle() const { return db_; }

    std::unique_ptr<BackendStatement> Prepare(const std::string& sql, const fs::path& path) override
    {
        return std::make_unique<SqliteStatement>(db_, sql, path);
    }
    void Execute(const char* sql, const fs::path& path) override
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Throw(db_, path, "无法写入");
    }
    void BeginWrite(const fs::path& path) override
    {
        // IMMEDIATE takes the write lock now, so a second writer is turned away here and not
        // halfway through its work.
        const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            throw LedgerError(Described(path) + " 正被另一个程序使用（另一次导入正在进行），请稍后再试");
        if (rc != SQLITE_OK)
            Throw(db_, path, "无法写入");
    }
    // A plain BEGIN takes no lock: the SHARED lock, and with it a fixed state to read, comes with
    // the first read after it.
    void BeginRead(const fs::path& path) override { Execute("BEGIN", path); }
    void Commit(const fs::path& path) override { Execute("COMMIT", path); }
    // The result is ignored: after some errors SQLite has already rolled back, and ROLLBACK then
    // fails with nothing left to undo.
    void Rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
    std::string Who() const override { return history::LoginName(); }
    int SchemaVersion() override
    {
        sqlite3_stmt* stmt = nullptr;
        // Stays -1 if the version cannot be read; a file where none was ever set gives 0.
        int version = -1;
        if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            version = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return version;
    }
    void SetSchemaVersion(int version, const fs::path& path) override
    {
        Execute(("PRAGMA user_version = " + std::to_string(version)).c_str(), path);
    }
    std::string LastError() const override { return sqlite3_errmsg(db_); }
    std::optional<std::vector<std::string>> CheckPages(bool full, const fs::path& path) override
    {
        std::vector<std::string> found;
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db_, full ? "PRAGMA integrity_check" : "PRAGMA quick_check", -1, &check,
                                    nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(check)) == SQLITE_ROW)
                if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) {
                    // The first problem comes after a heading naming the database: there is one.
                    std::string_view line = text;
                    // "*** in database main ***\nPage 7: x" becomes "Page 7: x"; a heading with no
                    // line after it is kept whole.
                    if (line.starts_with("*** in database ") && line.find('\n') != std::string_view::npos)
                        line.remove_prefix(line.find('\n') + 1);
                    found.emplace_back(line);
                }
        // A lock says nothing about the pages, so it is thrown and not listed as damage.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_finalize(check);
            throw LedgerError(Described(path) + " 正被另一个程序使用，请稍后再试");
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            found.emplace_back(sqlite3_errmsg(db_)); // too damaged to be looked through
        sqlite3_finalize(check);
        // A sound file yields the single row "ok", so an empty list means that no problem was
        // found.
        if (found.size() == 1 && found.front() == "ok")
            found.clear();
        return found;
    }
    void UseImportCache(bool on) override
    {
        // A negative size counts KiB: -65536 is 64 MiB, and -2000, about 2 MB, is SQLite's usual
        // default. A failure is ignored because it costs only speed.
        sqlite3_exec(db_, on ? "PRAGMA cache_size = -65536" : "PRAGMA cache_size = -2000", nullptr, nullptr,
                     nullptr);
    }
    bool ScanInParallel(const fs::path& path, std::span<const KeyRange> months, const RowDecoder& decode,
                        const MonthRowsTaker& onRows) override
    {
        // The workers open their own connections from the path, so db_ is not used; the caller
        // must already hold its read lock on it. ScanBusy and other errors pass through to the
        // caller.
        ScanMonths(path, months, decode, kBusyMilliseconds, onRows);
        return true;
    }

private:
    sqlite3* db_;
};

} // namespace

std::string FailureText(sqlite3* db, const fs::path& path, std::string_view what)
{
    // A page SQLite's own checks refused as it was read. The statement it stopped changed nothing,
    // and the write it was part of is rolled back as the error leaves its transaction.
    const int rc = sqlite3_errcode(db);
    // Here `what` is dropped, since the damage matters more than the step that met it.
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
        return Described(path) + " 已损坏（" + sqlite3_errmsg(db) + "），未作任何改动";
    return Described(path) + " " + std::string(what) + "：" + ErrorText(db);
}

void CheckPagesAsRead(sqlite3* db)
{
    // The setting belongs to the connection, not the file, so each new connection has to ask for
    // it again.
    sqlite3_exec(db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
}

std::unique_ptr<Connection> OpenSqlite(const fs::path& path)
{
    sqlite3* db = nullptr;
    // Never SQLITE_OPEN_CREATE: a file that went missing since is not silently made anew.
    if (sqlite3_open_v2(reinterpret_cast<const char*>(path.u8string().c_str()), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and must be closed;
        // it is null only when memory ran out. The message is copied before the close.
        const std::string message = db != nullptr ? ErrorText(db) : "out of memory";
        sqlite3_close_v2(db);
        throw LedgerError("无法打开" + Described(path) + "：" + message);
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    CheckPagesAsRead(db);
    // The connection owns the handle from here on. Its name is the file name without the
    // extension: "a/b.db" gives "b".
    return std::make_unique<SqliteConnection>(db, path.stem().string());
}

sqlite3* SqliteHandle(Connection* db)
{
    // A null `db` also ends as null. The handle stays the connection's own, so the caller must not
    // close it.
    const auto* file = dynamic_cast<const SqliteConnection*>(db);
    return file != nullptr ? file->Handle() : nullptr;
}

} // namespace ledger::sql
