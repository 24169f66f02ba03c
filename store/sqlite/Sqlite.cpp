// The statement layer's out-of-line parts and its SQLite connection: errors, scripts, the import
// cache and transactions.
#include "store/Sql.h"

#include "store/History.h"

namespace ledger::sql {

namespace {

// SQLite's own message, but where the clerk can put it right: a file they may not write to.
std::string ErrorText(sqlite3* db)
{
    if ((sqlite3_extended_errcode(db) & 0xFF) == SQLITE_READONLY)
        return "文件是只读的，没有写入它（或它所在文件夹）的权限";
    return sqlite3_errmsg(db);
}

[[noreturn]] void Throw(sqlite3* db, const fs::path& path, const std::string& what)
{
    throw LedgerError(FailureText(db, path, what));
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(sqlite3* db) : Connection(db) {}
    ~SqliteConnection() override { sqlite3_close_v2(Sqlite()); }

    void Execute(const char* sql, const fs::path& path) override
    {
        if (sqlite3_exec(Sqlite(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Throw(Sqlite(), path, "无法写入");
    }
    void BeginWrite(const fs::path& path) override
    {
        const int rc = sqlite3_exec(Sqlite(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            throw LedgerError(Described(path) + " 正被另一个程序使用（另一次导入正在进行），请稍后再试");
        if (rc != SQLITE_OK)
            Throw(Sqlite(), path, "无法写入");
    }
    void BeginRead(const fs::path& path) override { Execute("BEGIN", path); }
    void Commit(const fs::path& path) override { Execute("COMMIT", path); }
    void Rollback() noexcept override { sqlite3_exec(Sqlite(), "ROLLBACK", nullptr, nullptr, nullptr); }
    std::string Who() const override { return history::LoginName(); }
};

} // namespace

std::string FailureText(sqlite3* db, const fs::path& path, std::string_view what)
{
    // A page SQLite's own checks refused as it was read. The statement it stopped changed nothing,
    // and the write it was part of is rolled back as the error leaves its transaction.
    const int rc = sqlite3_errcode(db);
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
        return Described(path) + " 已损坏（" + sqlite3_errmsg(db) + "），未作任何改动";
    return Described(path) + " " + std::string(what) + "：" + ErrorText(db);
}

void CheckPagesAsRead(sqlite3* db)
{
    sqlite3_exec(db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
}

std::unique_ptr<Connection> OpenSqlite(const fs::path& path)
{
    sqlite3* db = nullptr;
    // Never SQLITE_OPEN_CREATE: a file that went missing since is not silently made anew.
    if (sqlite3_open_v2(reinterpret_cast<const char*>(path.u8string().c_str()), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string message = db != nullptr ? ErrorText(db) : "out of memory";
        sqlite3_close_v2(db);
        throw LedgerError("无法打开" + Described(path) + "：" + message);
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    CheckPagesAsRead(db);
    return std::make_unique<SqliteConnection>(db);
}

void Statement::Fail(const std::string& what) const { Throw(db_, path_, what); }

ImportCache::ImportCache(Connection* db) : db_(db->Sqlite())
{
    if (db_ != nullptr)
        sqlite3_exec(db_, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
}

ImportCache::~ImportCache()
{
    if (db_ != nullptr)
        sqlite3_exec(db_, "PRAGMA cache_size = -2000", nullptr, nullptr, nullptr);
}

Transaction::Transaction(Connection* db, const fs::path& path) : db_(db), path_(path)
{
    db->BeginWrite(path);
}

Transaction::~Transaction()
{
    if (!done_)
        db_->Rollback();
}

void Transaction::Commit()
{
    db_->Commit(path_);
    done_ = true;
}

} // namespace ledger::sql
