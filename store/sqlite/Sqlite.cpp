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

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(sqlite3* db) : Connection(db) {}
    ~SqliteConnection() override { sqlite3_close_v2(Sqlite()); }

    void Execute(const char* sql, const fs::path& path) override
    {
        if (sqlite3_exec(Sqlite(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw LedgerError(Described(path) + " 无法写入：" + ErrorText(Sqlite()));
    }
    void BeginWrite(const fs::path& path) override
    {
        const int rc = sqlite3_exec(Sqlite(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            throw LedgerError(Described(path) + " 正被另一个程序使用（另一次导入正在进行），请稍后再试");
        if (rc != SQLITE_OK)
            throw LedgerError(Described(path) + " 无法写入：" + ErrorText(Sqlite()));
    }
    void BeginRead(const fs::path& path) override { Execute("BEGIN", path); }
    void Commit(const fs::path& path) override { Execute("COMMIT", path); }
    void Rollback() noexcept override { sqlite3_exec(Sqlite(), "ROLLBACK", nullptr, nullptr, nullptr); }
    std::string Who() const override { return history::LoginName(); }
};

} // namespace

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
    return std::make_unique<SqliteConnection>(db);
}

void Statement::Fail(const std::string& what) const
{
    throw LedgerError(Described(path_) + " " + what + "：" + ErrorText(db_));
}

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
