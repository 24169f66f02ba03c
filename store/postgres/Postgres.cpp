// The PostgreSQL module (talvex_pg): the statement layer on libpq. `?` placeholders become `$n`,
// results come as text (so any column reads as Int or Text, as SQLite converts them) and a
// bytea's hex is decoded for Blob; blobs go to the server as binary parameters, and an import's
// rows by COPY where the server takes it. Built only where libpq is found; links nothing of the
// ledger's but its headers (and PostgresDdl.cpp, PgBulk.cpp), and no SQLite.
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "store/postgres/PgBulk.h"
#include "store/postgres/Postgres.h"
#include "store/Sql.h"

namespace ledger::sql {

namespace {

// The object ids PostgreSQL gives its built-in types, which are the same in every database. They
// tag parameters in Set and tell the result columns apart in Int, Text and PrepareBulk.
constexpr Oid kBool = 16;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kBytea = 17;
constexpr Oid kTextType = 25;
constexpr Oid kVarchar = 1043;
// pg_advisory_xact_lock(space, company): the employers' locks, apart from the schema's one-key lock.
constexpr int kCompanyLockSpace = 0x54564C58;

class PgConnection;

// One statement, parsed by the server at each run. The first Step sends it with the bound values
// and fetches the whole result, later Steps only move a row index, and Reset makes it ready to run
// again. It borrows the connection and owns only its PGresult.
class PgStatement final : public BackendStatement {
public:
    // `binary`: results in the server's binary form, for columns of BIGINT, TEXT and BYTEA.
    PgStatement(PGconn* conn, const std::string& sql, const fs::path& path, bool binary = false)
        : conn_(conn), sql_(Placeholders(sql, count_)), path_(path), values_(count_), set_(count_, false),
          types_(count_, 0), lengths_(count_, 0), formats_(count_, 0), binary_(binary)
    {}
    ~PgStatement() override { PQclear(result_); }

    void Bind(int i, std::int64_t value) override
    {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        // Digits as text, but typed BIGINT, so the server need not infer a type where the context
        // gives none.
        Set(i, std::string_view(text, static_cast<std::size_t>(end - text)), kInt8, 0);
    }
    // Type 0 leaves the server to infer the type from where the parameter stands, so the same text
    // can fill a TEXT column or be cast, as in `?::regclass`.
    void Bind(int i, std::string_view text) override { Set(i, text, 0, 0); }
    void BindBlob(int i, std::string_view bytes) override { Set(i, bytes, kBytea, 1); }

    bool Step() override
    {
        // No result means the statement has not run since it was made or last Reset. A command
        // without rows leaves rows_ at 0, so its first Step runs it and returns false.
        if (result_ == nullptr) {
            Run();
            row_ = 0;
        } else if (row_ < rows_) {
            // row_ stops at rows_, so a Step past the end keeps returning false and does not run
            // the statement a second time.
            ++row_;
        }
        return row_ < rows_;
    }
    void Reset(bool clearBindings) override
    {
        PQclear(result_);
        result_ = nullptr;
        rows_ = row_ = 0;
        // Only the flags go: Run sends an unflagged parameter as NULL whatever text is still in
        // values_.
        if (clearBindings)
            set_.assign(set_.size(), false);
    }
    std::int64_t Int(int column) const override
    {
        // Binary integers come in network byte order with the width of their type. Columns of
        // other types drop through to the parsing of text below, as a TEXT value's binary form is
        // its characters.
        if (binary_) {
            const std::string_view bytes = Raw(column);
            const Oid type = PQftype(result_, column);
            const std::size_t size = type == kInt8 ? 8
                : type == kInt4                    ? 4
                : type == kInt2                    ? 2
                : type == kBool                    ? 1
                                                   : 0;
            if (size != 0) {
                // A NULL, or a row past the end, comes from Raw as an empty view and so reads as
                // 0.
                if (bytes.size() != size)
                    return 0;
                std::uint64_t value = 0;
                // Most significant byte first: 01 02 gives 1 << 8 | 2 = 258.
                for (const char c : bytes)
                    value = value << 8 | static_cast<unsigned char>(c);
                // Spreads the sign of a narrower integer: the SMALLINT bytes FF FE make 65534,
                // whose bit 15 is set, and filling the bits from 16 up gives -2. Eight bytes fill
                // the value already, and a shift by 64 would be undefined.
                if (size < 8 && type != kBool && (value >> (8 * size - 1)) != 0)
                    value |= ~std::uint64_t(0) << (8 * size); // negative
                return static_cast<std::int64_t>(value);
            }
        }
        const std::string_view text = Text(column);
        // The server writes a boolean as "t" or "f"; "f" has no digits and so ends as 0 below.
        if (text == "t")
            return 1;
        // Stays 0 where from_chars finds no number or one too large; otherwise the leading digits
        // count, so "12.5" reads as 12.
        std::int64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    // In binary mode numbers and booleans are written out as the text form would show them, into
    // the column's scratch string. Such a view lasts until that column is read again or the
    // scratch list grows for a higher column; other views point into the result and last until
    // Reset.
    std::string_view Text(int column) const override
    {
        if (binary_) {
            const Oid type = PQftype(result_, column);
            if (type != kInt8 && type != kInt4 && type != kInt2 && type != kBool)
                return Raw(column);
            // Checked before Int is asked, which would turn a NULL into 0 and so into the text "0"
            // or "f".
            if (row_ >= rows_ || PQgetisnull(result_, row_, column))
                return {};
            std::string& out = Scratch(column);
            if (type == kBool) {
                out = Int(column) != 0 ? "t" : "f";
            } else {
                char text[24];
                out.assign(text, std::to_chars(text, text + sizeof text, Int(column)).ptr);
            }
            return out;
        }
        return Raw(column);
    }
    // Binary results hold the bytes as they are. Text results hold `\x` and two hex digits a byte:
    // `\x4869` has 6 characters, so (6 - 2) / 2 = 2 bytes, 48 and 69, the text "Hi".
    std::string_view Blob(int column) const override
    {
        if (binary_)
            return Raw(column);
        const std::string_view hex = Text(column);
        // A NULL, an empty text or one without the `\x` prefix gives an empty blob.
        if (hex.size() < 2 || hex[0] != '\\' || hex[1] != 'x')
            return {};
        std::string& out = Scratch(column);
        out.resize((hex.size() - 2) / 2);
        // Digits sort before letters in ASCII, and `| 0x20` makes a capital small, so 'C' and 'c'
        // both give 12.
        const auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<char>(nibble(hex[2 + 2 * i]) << 4 | nibble(hex[3 + 2 * i]));
        return out;
    }

private:
    // The one place that reads a cell. The row test comes first, so that after Reset, with both
    // counters 0, the null result is not asked for a value.
    std::string_view Raw(int column) const
    {
        if (row_ >= rows_ || PQgetisnull(result_, row_, column))
            return {};
        return {PQgetvalue(result_, row_, column),
                static_cast<std::size_t>(PQgetlength(result_, row_, column))};
    }
    // One string per column, so that decoding one column does not overwrite the text of another in
    // the same row.
    std::string& Scratch(int column) const
    {
        if (blobs_.size() <= static_cast<std::size_t>(column))
            blobs_.resize(static_cast<std::size_t>(column) + 1);
        return blobs_[static_cast<std::size_t>(column)];
    }
    // `?` outside quotes becomes `$1`, `$2`, ...; `count` gets their number.
    static std::string Placeholders(const std::string& sql, int& count)
    {
        std::string out;
        out.reserve(sql.size() + sql.size() / 4);
        char quote = 0;
        for (const char c : sql) {
            if (quote != 0) {
                // A doubled quote inside a literal closes it and opens it again at once, so in
                // 'it''s ?' the question mark stays as it is.
                quote = c == quote ? 0 : quote;
                out += c;
            } else if (c == '\'' || c == '"') {
                quote = c;
                // `a = ? AND b = '?' AND c = ?` becomes `a = $1 AND b = '?' AND c = $2`. Only
                // quotes are recognised: a `?` in an SQL comment or used as an operator is
                // numbered too.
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
        // Parameters count from 1, as in SQLite; the vectors count from 0.
        if (i < 1 || i > count_)
            throw LedgerError(Described(path_) + " 无法使用：parameter " + std::to_string(i) +
                              " out of range");
        const auto at = static_cast<std::size_t>(i - 1);
        // Copied, so the caller's buffer may go before Step sends the value.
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
            // A null pointer is how libpq takes an SQL NULL. For text parameters it reads up to
            // the terminating zero, which c_str() supplies, and it uses lengths_ only for binary
            // ones.
            values[i] = set_[i] ? values_[i].c_str() : nullptr;
            // Forgets the type of an earlier binding, so that a NULL takes its type from its place
            // in the statement.
            if (!set_[i])
                types_[i] = 0;
        }
        result_ = PQexecParams(conn_, sql_.c_str(), count_, types_.data(), values.data(), lengths_.data(),
                               formats_.data(), binary_ ? 1 : 0);
        const ExecStatusType status = PQresultStatus(result_);
        if (status == PGRES_TUPLES_OK) {
            rows_ = PQntuples(result_);
            return;
        }
        if (status == PGRES_COMMAND_OK)
            return;
        // The message is taken before Reset frees the result. Reset(false) keeps the bindings and
        // leaves result_ null, so that a later Step would run the statement again rather than read
        // a failed result.
        const std::string why = Why(conn_, result_);
        Reset(false);
        throw LedgerError(Described(path_) + " " + why);
    }

    PGconn* conn_;
    // Must stay declared before sql_ and the vectors: members are initialised in this order,
    // Placeholders counts into it while sql_ is made, and the vectors are then sized by it.
    int count_ = 0;
    std::string sql_;
    // A reference, not a copy: the path given to Prepare must outlive the statement.
    const fs::path& path_;
    std::vector<std::string> values_;
    std::vector<bool> set_;
    std::vector<Oid> types_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    bool binary_;
    PGresult* result_ = nullptr;
    int rows_ = 0;
    int row_ = 0;
    mutable std::vector<std::string> blobs_; // decoded blobs, and integers as text
};

// A connection that owns its PGconn and closes it at the end. BeginRead exports its snapshot,
// OpenReader gives further connections that see the same data, and Commit or Rollback ends both
// the transaction and the offer of the snapshot.
class PgConnection final : public Connection {
public:
    PgConnection(PGconn* conn, std::string uri, const fs::path& shown)
        : Connection(PostgresDialect(), DatabaseName(shown.string())), conn_(conn), uri_(std::move(uri)),
          shown_(shown)
    {}
    ~PgConnection() override { PQfinish(conn_); }

    // Connects to `uri` (messages naming `shown`); null with `error` set when it cannot.
    static std::unique_ptr<PgConnection> Open(const std::string& uri, const fs::path& shown,
                                              std::string& error);

    std::unique_ptr<BackendStatement> Prepare(const std::string& sql, const fs::path& path) override
    {
        return std::make_unique<PgStatement>(conn_, sql, path);
    }
    // Binary results spare the digits and hex of the text form. A column of a type Int does not
    // decode, such as NUMERIC, would arrive as its raw binary bytes.
    std::unique_ptr<BackendStatement> PreparePlain(const std::string& sql, const fs::path& path) override
    {
        return std::make_unique<PgStatement>(conn_, sql, path, true);
    }
    std::unique_ptr<Connection> OpenReader(const fs::path& path) const override
    {
        // Empty outside a read transaction, when there is no snapshot to share.
        if (snapshot_.empty())
            return nullptr;
        std::string error;
        std::unique_ptr<PgConnection> reader = Open(uri_, path, error);
        if (!reader)
            throw LedgerError(error);
        char* quoted = PQescapeLiteral(reader->conn_, snapshot_.data(), snapshot_.size());
        if (quoted == nullptr)
            throw LedgerError(Described(path) + " 无法读取：" + Trimmed(PQerrorMessage(reader->conn_)));
        // The snapshot must be set before the transaction's first query, and the transaction that
        // exported it must still be open, so BeginRead's has to last until this has run.
        const std::string begin =
            std::string("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET TRANSACTION SNAPSHOT ") +
            quoted + "; " + kReadSettings;
        PQfreemem(quoted);
        reader->Run(begin.c_str(), path, "无法读取");
        return reader;
    }
    std::unique_ptr<BackendStatement> PrepareBulk(std::string_view head, int values,
                                                  const fs::path& path) override
    {
        const std::optional<BulkTarget> into = BulkTargetOf(head, values);
        if (!into)
            return nullptr;
        const auto& [table, columns, names] = *into;
        // Binary COPY writes each value as its column's type has it: only for the types it knows.
        std::vector<Kind> kinds(names.size(), Kind::kText);
        // A column the catalogue does not list, or of another type (an INT4, say), stays false,
        // and the method gives null before anything is created or copied.
        std::vector<bool> known(names.size(), false);
        Statement types(
            this,
            "SELECT attname, atttypid FROM pg_attribute WHERE attrelid = ?::regclass AND attnum > 0 "
            "AND NOT attisdropped",
            path);
        types.Bind(1, table);
        while (types.Step()) {
            const auto at = std::find(names.begin(), names.end(), types.Text(0));
            if (at == names.end())
                continue;
            const std::int64_t type = types.Int(1);
            const auto i = static_cast<std::size_t>(at - names.begin());
            known[i] = type == kInt8 || type == kBytea || type == kTextType || type == kVarchar;
            kinds[i] = type == kInt8 ? Kind::kInt8 : type == kBytea ? Kind::kBytea : Kind::kText;
        }
        if (std::find(known.begin(), known.end(), false) != known.end())
            return nullptr;
        // COPY is refused where row-level security applies: a clerk's rows are copied into a
        // temporary table of their own and moved by one INSERT, which the policies check (and
        // the table's statement triggers see) as they would the rows inserted one by one.
        Statement may(this,
                      "SELECT row_security_active(?::text), has_database_privilege(current_database(), "
                      "'TEMPORARY')",
                      path);
        may.Bind(1, table);
        if (!may.Step())
            return nullptr;
        std::string copy = "COPY " + table + columns + " FROM STDIN WITH (FORMAT binary)";
        std::string then;
        if (may.Int(0) != 0) {
            if (may.Int(1) == 0)
                return nullptr;
            // Numbered because a temporary table lives until the commit: a second bulk statement
            // in the same transaction needs another name.
            const std::string temporary = "pg_temp.talvex_bulk_" + std::to_string(++bulks_);
            // ON COMMIT DROP needs an open transaction: outside one, the table would be gone as
            // soon as this statement ended.
            Run(("CREATE TEMPORARY TABLE " + temporary + " (LIKE " + table + ") ON COMMIT DROP").c_str(),
                path, "无法写入");
            copy = "COPY " + temporary + columns + " FROM STDIN WITH (FORMAT binary)";
            // `columns` carries its parentheses, which INSERT wants and SELECT's list must not
            // have: "(a, b)" is 6 characters, and the 4 from position 1 are "a, b".
            then = "INSERT INTO " + table + columns + " SELECT " + columns.substr(1, columns.size() - 2) +
                " FROM " + temporary;
        }
        PGresult* result = PQexec(conn_, copy.c_str());
        // From here the connection is in copy mode and takes no ordinary statement until the copy
        // is ended. The two statements above do not stand in the way, as their results were
        // fetched whole.
        const bool ok = PQresultStatus(result) == PGRES_COPY_IN;
        const std::string why = ok ? "" : Why(conn_, result);
        PQclear(result);
        if (!ok)
            throw LedgerError(Described(path) + " " + why);
        return MakeBulk(conn_, std::move(kinds), std::move(then), path);
    }
    void Execute(const char* sql, const fs::path& path) override
    {
        // Every script passes through the translation, and PQexec takes several statements at
        // once; outside an explicit transaction it runs them as a single one.
        const std::string script = PortableDdl(sql);
        Run(script.c_str(), path, "无法写入");
    }
    void BeginWrite(const fs::path& path) override { Run("BEGIN", path, "无法写入"); }
    void BeginRead(const fs::path& path) override
    {
        // One snapshot for the whole report, as SQLite's read transaction gives.
        Run((std::string("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; ") + kReadSettings).c_str(), path,
            "无法读取");
        // The report's workers read on connections of their own in this same snapshot.
        PGresult* result = PQexec(conn_, "SELECT pg_export_snapshot()");
        // Left empty when the export fails, so OpenReader cannot offer a stale snapshot.
        snapshot_ = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1
            ? std::string(PQgetvalue(result, 0, 0))
            : std::string();
        const bool failed = PQresultStatus(result) != PGRES_TUPLES_OK;
        const std::string why = failed ? Why(conn_, result) : "";
        PQclear(result);
        if (failed)
            throw LedgerError(Described(path) + " " + why);
    }
    void Commit(const fs::path& path) override
    {
        // Cleared before COMMIT is sent, as an exported snapshot can be taken up only while its
        // transaction is open.
        snapshot_.clear();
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
        snapshot_.clear();
        // Asks libpq's own state first, so no ROLLBACK goes out where no transaction is open. Its
        // result is dropped, since nothing may be thrown from here.
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }
    std::string Who() const override { return PQuser(conn_); }
    int SchemaVersion() override
    {
        // to_regclass gives NULL for a missing table where a plain SELECT would fail and spoil any
        // open transaction. A missing table and an empty one both give -1.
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
    // The lock is let go by the server when the transaction ends, so this belongs after
    // BeginWrite: outside a transaction it would be released as soon as the SELECT finished.
    // Another holder makes it wait, up to the lock_timeout set in Open.
    void LockCompany(std::int64_t company, const fs::path& path) override
    {
        Statement lock(this,
                       "SELECT pg_advisory_xact_lock(" + std::to_string(kCompanyLockSpace) + ", " +
                           std::to_string(company) + ")",
                       path);
        lock.Step();
    }

private:
    // For scripts whose rows nobody reads. Both good statuses are accepted, because a script may
    // end in a SELECT, as one that takes an advisory lock does.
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
        // Puts the caller's wording in place of the general one: with `what` as "无法写入", "无法使用：x"
        // becomes "无法写入：x".
        if (why.starts_with("无法使用："))
            why = std::string(what) + why.substr(std::string_view("无法使用").size());
        throw LedgerError(Described(path) + " " + why);
    }

    // Right after an import the table's statistics still say it is small, and the planner would
    // read a month's 100,000 rows by a bitmap and sort them on disk: they lie in key order already.
    static constexpr const char* kReadSettings =
        "SET LOCAL enable_bitmapscan = off; SET LOCAL work_mem = '64MB'";

    PGconn* conn_;
    std::string uri_; // for a report's workers, which connect as this connection did
    std::string snapshot_; // the read transaction's, exported for them
    int bulks_ = 0; // temporary tables of this connection's bulk statements, to name the next
    // A copy the connection keeps, as SchemaVersion's statements hold a reference to it.
    fs::path shown_;
};

std::unique_ptr<PgConnection> PgConnection::Open(const std::string& uri, const fs::path& name,
                                                 std::string& error)
{
    // libpq returns an object even when connecting fails, with the reason in it; null means only
    // that memory ran out, and PQfinish accepts that too.
    PGconn* conn = PQconnectdb(uri.c_str());
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        error = "无法打开" + Described(name) + "：" +
            (conn != nullptr ? Trimmed(PQerrorMessage(conn)) : "out of memory");
        PQfinish(conn);
        return nullptr;
    }
    // The server's notices ("… does not exist, skipping") are not the user's business.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // The object owns `conn` from here on, so the failure return below closes it without a
    // PQfinish.
    auto connection = std::make_unique<PgConnection>(conn, uri, name);
    try {
        // A clerk waiting for another's import of the same employer waits this long at most.
        connection->Execute("SET lock_timeout = '120s'", name);
    } catch (const ledger::LedgerError& e) {
        error = e.what();
        return nullptr;
    }
    return connection;
}

} // namespace

} // namespace ledger::sql

// The C linkage keeps the exported name unmangled, so that it can be looked up as
// kOpenPostgresSymbol.
extern "C" __attribute__((visibility("default"))) bool TalvexOpenPostgres(int abi, const char* uri,
                                                                          const char* shown,
                                                                          ledger::sql::Connection** out,
                                                                          std::string* error)
{
    using namespace ledger::sql;
    // Stops the build if this signature drifts from the type the loader casts the symbol to, which
    // the lookup by name could not notice.
    static_assert(std::is_same_v<decltype(&TalvexOpenPostgres), OpenPostgresFn>);
    // Tested before any C++ object from the caller is touched, since another abi may lay them out
    // differently; `error` is left as it was.
    if (abi != kPostgresAbi)
        return false;
    std::unique_ptr<PgConnection> connection = PgConnection::Open(uri, fs::path(shown), *error);
    if (!connection)
        return false;
    *out = connection.release();
    return true;
}
