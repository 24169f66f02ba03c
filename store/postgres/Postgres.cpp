// The PostgreSQL module (talvex_pg): the statement layer on libpq. `?` placeholders become `$n`,
// results come as text (so any column reads as Int or Text, as SQLite converts them) and a
// bytea's hex is decoded for Blob; blobs go to the server as binary parameters, and an import's
// rows by COPY where the server takes it. Built only where libpq is found; links nothing of the
// ledger's but its headers (and PostgresDdl.cpp), and no SQLite.
#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "store/postgres/Postgres.h"
#include "store/Sql.h"

namespace ledger::sql {

namespace {

constexpr Oid kInt8 = 20;
constexpr Oid kBytea = 17;
// pg_advisory_xact_lock(space, company): the employers' locks, apart from the schema's one-key lock.
constexpr int kCompanyLockSpace = 0x54564C58;

std::string Trimmed(const char* message)
{
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Why a statement failed, plainly, from its SQLSTATE.
std::string Why(PGconn* conn, const PGresult* result)
{
    if (PQstatus(conn) == CONNECTION_BAD)
        return "与数据库服务器的连接已断开：" + Trimmed(PQerrorMessage(conn));
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state != nullptr ? state : "";
    const std::string message =
        Trimmed(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    if (code == "40001" || code == "40P01" || code == "55P03")
        return "正被另一个程序使用：" + message;
    if (code == "42501")
        return "无权进行此操作：" + message;
    if (code.starts_with("08") || code.starts_with("57"))
        return "与数据库服务器的连接已断开：" + message;
    return "无法使用：" + message;
}

class PgConnection;

class PgStatement final : public BackendStatement {
public:
    PgStatement(PGconn* conn, const std::string& sql, const fs::path& path)
        : conn_(conn), sql_(Placeholders(sql, count_)), path_(path), values_(count_), set_(count_, false),
          types_(count_, 0), lengths_(count_, 0), formats_(count_, 0)
    {}
    ~PgStatement() override { PQclear(result_); }

    void Bind(int i, std::int64_t value) override
    {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        Set(i, std::string_view(text, static_cast<std::size_t>(end - text)), kInt8, 0);
    }
    void Bind(int i, std::string_view text) override { Set(i, text, 0, 0); }
    void BindBlob(int i, std::string_view bytes) override { Set(i, bytes, kBytea, 1); }

    bool Step() override
    {
        if (result_ == nullptr) {
            Run();
            row_ = 0;
        } else if (row_ < rows_) {
            ++row_;
        }
        return row_ < rows_;
    }
    void Reset(bool clearBindings) override
    {
        PQclear(result_);
        result_ = nullptr;
        rows_ = row_ = 0;
        if (clearBindings)
            set_.assign(set_.size(), false);
    }
    std::int64_t Int(int column) const override
    {
        const std::string_view text = Text(column);
        if (text == "t")
            return 1;
        std::int64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    std::string_view Text(int column) const override
    {
        if (row_ >= rows_ || PQgetisnull(result_, row_, column))
            return {};
        return {PQgetvalue(result_, row_, column),
                static_cast<std::size_t>(PQgetlength(result_, row_, column))};
    }
    std::string_view Blob(int column) const override
    {
        const std::string_view hex = Text(column);
        if (hex.size() < 2 || hex[0] != '\\' || hex[1] != 'x')
            return {};
        if (blobs_.size() <= static_cast<std::size_t>(column))
            blobs_.resize(static_cast<std::size_t>(column) + 1);
        std::string& out = blobs_[static_cast<std::size_t>(column)];
        out.resize((hex.size() - 2) / 2);
        const auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<char>(nibble(hex[2 + 2 * i]) << 4 | nibble(hex[3 + 2 * i]));
        return out;
    }

private:
    // `?` outside quotes becomes `$1`, `$2`, ...; `count` gets their number.
    static std::string Placeholders(const std::string& sql, int& count)
    {
        std::string out;
        out.reserve(sql.size() + sql.size() / 4);
        char quote = 0;
        for (const char c : sql) {
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
                out += c;
            } else if (c == '\'' || c == '"') {
                quote = c;
                out += c;
            } else if (c == '?') {
                out += '$';
                out += std::to_string(++count);
            } else {
                out += c;
            }
        }
        return out;
    }
    void Set(int i, std::string_view bytes, Oid type, int format)
    {
        if (i < 1 || i > count_)
            throw LedgerError(Described(path_) + " 无法使用：parameter " + std::to_string(i) +
                              " out of range");
        const auto at = static_cast<std::size_t>(i - 1);
        values_[at].assign(bytes.data(), bytes.size());
        set_[at] = true;
        types_[at] = type;
        lengths_[at] = static_cast<int>(bytes.size());
        formats_[at] = format;
    }
    void Run()
    {
        std::vector<const char*> values(values_.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = set_[i] ? values_[i].c_str() : nullptr;
            if (!set_[i])
                types_[i] = 0;
        }
        result_ = PQexecParams(conn_, sql_.c_str(), count_, types_.data(), values.data(), lengths_.data(),
                               formats_.data(), 0);
        const ExecStatusType status = PQresultStatus(result_);
        if (status == PGRES_TUPLES_OK) {
            rows_ = PQntuples(result_);
            return;
        }
        if (status == PGRES_COMMAND_OK)
            return;
        const std::string why = Why(conn_, result_);
        Reset(false);
        throw LedgerError(Described(path_) + " " + why);
    }

    PGconn* conn_;
    int count_ = 0;
    std::string sql_;
    const fs::path& path_;
    std::vector<std::string> values_;
    std::vector<bool> set_;
    std::vector<Oid> types_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    PGresult* result_ = nullptr;
    int rows_ = 0;
    int row_ = 0;
    mutable std::vector<std::string> blobs_;
};

// Rows sent by COPY in its text form, a few hundred kilobytes a message; the server tells what
// it made of them at Finish. Ended unfinished (a cancelled import), the COPY fails, and with it
// the transaction, which is then rolled back.
class PgBulk final : public BackendStatement {
public:
    PgBulk(PGconn* conn, int values, const fs::path& path) : conn_(conn), path_(path), fields_(values) {}
    ~PgBulk() override
    {
        if (done_)
            return;
        PQputCopyEnd(conn_, "cancelled");
        Drain();
    }

    void Bind(int i, std::int64_t value) override
    {
        char text[24];
        Field(i).assign(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    void Bind(int i, std::string_view text) override
    {
        std::string& out = Field(i);
        for (const char c : text) {
            const char* escape = c == '\\' ? "\\\\"
                : c == '\t'                ? "\\t"
                : c == '\n'                ? "\\n"
                : c == '\r'                ? "\\r"
                                           : nullptr;
            if (escape != nullptr)
                out += escape;
            else
                out += c;
        }
    }
    void BindBlob(int i, std::string_view bytes) override
    {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string& out = Field(i);
        out += "\\\\x"; // bytea's hex form, its backslash escaped for COPY
        for (const char c : bytes) {
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 15];
        }
    }
    bool Step() override
    {
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            buffer_ += f == 0 ? "" : "\t";
            buffer_ += set_ & (1ULL << f) ? std::string_view(fields_[f]) : std::string_view("\\N");
        }
        buffer_ += '\n';
        set_ = 0;
        if (buffer_.size() >= 256 * 1024)
            Send();
        return false;
    }
    void Reset(bool) override {}
    std::int64_t Int(int) const override { return 0; }
    std::string_view Text(int) const override { return {}; }
    std::string_view Blob(int) const override { return {}; }
    void Finish() override
    {
        Send();
        done_ = true;
        if (PQputCopyEnd(conn_, nullptr) != 1)
            throw LedgerError(Described(path_) + " " + Why(conn_, nullptr));
        PGresult* result = PQgetResult(conn_);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string why = ok ? "" : Why(conn_, result);
        PQclear(result);
        Drain();
        if (!ok)
            throw LedgerError(Described(path_) + " " + why);
    }

private:
    std::string& Field(int i)
    {
        const auto at = static_cast<std::size_t>(i - 1);
        set_ |= 1ULL << at;
        fields_[at].clear();
        return fields_[at];
    }
    void Send()
    {
        if (!buffer_.empty() && PQputCopyData(conn_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) {
            done_ = true;
            throw LedgerError(Described(path_) + " " + Why(conn_, nullptr));
        }
        buffer_.clear();
    }
    void Drain()
    {
        while (PGresult* result = PQgetResult(conn_)) {
            const ExecStatusType status = PQresultStatus(result);
            PQclear(result);
            if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT)
                break;
        }
    }

    PGconn* conn_;
    const fs::path& path_;
    std::vector<std::string> fields_;
    std::uint64_t set_ = 0;
    std::string buffer_;
    bool done_ = false;
};

class PgConnection final : public Connection {
public:
    PgConnection(PGconn* conn, const fs::path& shown)
        : Connection(PostgresDialect(), DatabaseName(shown.string())), conn_(conn), shown_(shown)
    {}
    ~PgConnection() override { PQfinish(conn_); }

    std::unique_ptr<BackendStatement> Prepare(const std::string& sql, const fs::path& path) override
    {
        return std::make_unique<PgStatement>(conn_, sql, path);
    }
    std::unique_ptr<BackendStatement> PrepareBulk(std::string_view head, int values,
                                                  const fs::path& path) override
    {
        // "INSERT INTO table(columns)"; COPY is refused where row-level security applies.
        const std::string_view target = head.substr(std::string_view("INSERT INTO ").size());
        const std::string_view table = target.substr(0, target.find('('));
        Statement active(this, "SELECT row_security_active(?::text)", path);
        active.Bind(1, table);
        if (values > 64 || !active.Step() || active.Int(0) != 0)
            return nullptr;
        const std::string copy = "COPY " + std::string(target) + " FROM STDIN";
        PGresult* result = PQexec(conn_, copy.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COPY_IN;
        const std::string why = ok ? "" : Why(conn_, result);
        PQclear(result);
        if (!ok)
            throw LedgerError(Described(path) + " " + why);
        return std::make_unique<PgBulk>(conn_, values, path);
    }
    void Execute(const char* sql, const fs::path& path) override
    {
        const std::string script = PortableDdl(sql);
        Run(script.c_str(), path, "无法写入");
    }
    void BeginWrite(const fs::path& path) override { Run("BEGIN", path, "无法写入"); }
    void BeginRead(const fs::path& path) override
    {
        // One snapshot for the whole report, as SQLite's read transaction gives. Right after an
        // import the table's statistics still say it is small, and the planner would read a
        // month's 100,000 rows by a bitmap and sort them on disk: they lie in key order already.
        Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET LOCAL enable_bitmapscan = off; "
            "SET LOCAL work_mem = '64MB'",
            path, "无法读取");
    }
    void Commit(const fs::path& path) override
    {
        // A transaction that failed on the way answers COMMIT with ROLLBACK, not with an error.
        PGresult* result = PQexec(conn_, "COMMIT");
        const bool ok =
            PQresultStatus(result) == PGRES_COMMAND_OK && std::string(PQcmdStatus(result)) == "COMMIT";
        const std::string why = ok ? "" : Why(conn_, result);
        PQclear(result);
        if (!ok)
            throw LedgerError(Described(path) + " 无法写入：" + (why.empty() ? "事务未能提交" : why));
    }
    void Rollback() noexcept override
    {
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }
    std::string Who() const override { return PQuser(conn_); }
    int SchemaVersion() override
    {
        Statement has(this, "SELECT to_regclass('talvex_version') IS NOT NULL", shown_);
        if (!has.Step() || has.Int(0) == 0)
            return -1;
        Statement version(this, "SELECT version FROM talvex_version", shown_);
        return version.Step() ? static_cast<int>(version.Int(0)) : -1;
    }
    void SetSchemaVersion(int version, const fs::path& path) override
    {
        Statement set(this, "UPDATE talvex_version SET version = ?", path);
        set.Bind(1, version).Run();
    }
    std::string LastError() const override { return Trimmed(PQerrorMessage(conn_)); }
    void LockCompany(std::int64_t company, const fs::path& path) override
    {
        Statement lock(this,
                       "SELECT pg_advisory_xact_lock(" + std::to_string(kCompanyLockSpace) + ", " +
                           std::to_string(company) + ")",
                       path);
        lock.Step();
    }

private:
    void Run(const char* sql, const fs::path& path, const char* what)
    {
        PGresult* result = PQexec(conn_, sql);
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            PQclear(result);
            return;
        }
        std::string why = Why(conn_, result);
        PQclear(result);
        if (why.starts_with("无法使用："))
            why = std::string(what) + why.substr(std::string_view("无法使用").size());
        throw LedgerError(Described(path) + " " + why);
    }

    PGconn* conn_;
    fs::path shown_;
};

} // namespace

} // namespace ledger::sql

extern "C" __attribute__((visibility("default"))) bool TalvexOpenPostgres(int abi, const char* uri,
                                                                          const char* shown,
                                                                          ledger::sql::Connection** out,
                                                                          std::string* error)
{
    using namespace ledger::sql;
    static_assert(std::is_same_v<decltype(&TalvexOpenPostgres), OpenPostgresFn>);
    if (abi != kPostgresAbi)
        return false;
    const fs::path name = shown;
    PGconn* conn = PQconnectdb(uri);
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        *error = "无法打开" + Described(name) + "：" +
            (conn != nullptr ? Trimmed(PQerrorMessage(conn)) : "out of memory");
        PQfinish(conn);
        return false;
    }
    // The server's notices ("… does not exist, skipping") are not the user's business.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    auto connection = std::make_unique<PgConnection>(conn, name);
    try {
        // A clerk waiting for another's import of the same employer waits this long at most.
        connection->Execute("SET lock_timeout = '120s'", name);
    } catch (const ledger::LedgerError& e) {
        *error = e.what();
        return false;
    }
    *out = connection.release();
    return true;
}
