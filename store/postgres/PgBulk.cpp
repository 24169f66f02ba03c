// The PostgreSQL module's bulk statement: an import's rows by COPY in its binary form, and the
// server's messages put plainly.
#include "store/postgres/PgBulk.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>

namespace ledger::sql {

namespace fs = std::filesystem;

// Turns an import's rows into PostgreSQL's binary COPY stream and puts the server's errors into
// plain words. BulkTargetOf takes an insert head apart into table and columns, and MakeBulk wraps
// a COPY already begun on the connection. Each row is then bound field by field, appended to one
// buffer by Step and sent in large messages. Finish must end the run, because only there does the
// server's verdict arrive; a statement destroyed earlier cancels the COPY.
std::string Trimmed(const char* message)
{
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string Why(PGconn* conn, const PGresult* result)
{
    // Tested first because a lost connection may leave no result, and so no SQLSTATE to go by.
    if (PQstatus(conn) == CONNECTION_BAD)
        return "与数据库服务器的连接已断开：" + Trimmed(PQerrorMessage(conn));
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state != nullptr ? state : "";
    const std::string message =
        Trimmed(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    // Serialization failure, deadlock and lock not available: all three mean that another session
    // was in the way.
    if (code == "40001" || code == "40P01" || code == "55P03")
        return "正被另一个程序使用：" + message;
    if (code == "42501")
        return "无权进行此操作：" + message;
    // Whole classes are matched by their first two characters: 08 is connection exceptions, 57
    // operator intervention such as a shutdown.
    if (code.starts_with("08") || code.starts_with("57"))
        return "与数据库服务器的连接已断开：" + message;
    return "无法使用：" + message;
}

namespace {

// Binary COPY wants the high byte first on every machine. Going through the unsigned type makes -1
// come out as FF FF, the mark that ends the rows.
void PutInt16(std::string& out, std::int16_t value)
{
    const auto v = static_cast<std::uint16_t>(value);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}

void PutInt32(std::string& out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void PutInt64(std::string& out, std::int64_t value)
{
    const auto v = static_cast<std::uint64_t>(value);
    for (int shift = 56; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

// Rows sent by COPY in its binary form (no text for the server to parse, nor a blob's hex), a few
// hundred kilobytes a message; the server tells what it made of them at Finish. Each value is
// written as its column's type has it: the columns are BIGINT, TEXT or BYTEA (PrepareBulk sees
// to it). Ended unfinished (a cancelled import), the COPY fails, and with it the transaction,
// which is then rolled back. `then`, when given, runs after the rows are in (a clerk's rows go
// from a temporary table to the ledger's by it).
class PgBulk final : public BackendStatement {
public:
    PgBulk(PGconn* conn, std::vector<Kind> kinds, std::string then, const fs::path& path)
        : conn_(conn), path_(path), kinds_(std::move(kinds)), fields_(kinds_.size()), then_(std::move(then))
    {
        // The length is given because the signature ends in a NUL byte, which a plain C string
        // assignment would drop.
        buffer_.assign("PGCOPY\n\377\r\n\0", 11);
        PutInt32(buffer_, 0); // flags
        PutInt32(buffer_, 0); // no header extension
    }
    ~PgBulk() override
    {
        if (done_)
            return;
        // An error text instead of null makes the server fail the COPY, so no rows of an
        // unfinished import are kept.
        PQputCopyEnd(conn_, "cancelled");
        Drain();
    }

    void Bind(int i, std::int64_t value) override
    {
        std::string& out = Field(i);
        if (kinds_[static_cast<std::size_t>(i - 1)] == Kind::kInt8) {
            PutInt64(out, value);
            return;
        }
        // The longest 64-bit value takes 20 characters with its sign, so 24 always hold it.
        char text[24];
        out.assign(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    void Bind(int i, std::string_view text) override
    {
        std::string& out = Field(i);
        if (kinds_[static_cast<std::size_t>(i - 1)] != Kind::kInt8) {
            out.assign(text.data(), text.size());
            return;
        }
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be one number in range: "12" passes, while "12a", an empty text or
        // an overflow throws here, before anything of the row is sent.
        if (error != std::errc() || end != text.data() + text.size())
            throw LedgerError(Described(path_) + " 无法使用：invalid input syntax for type bigint: \"" +
                              std::string(text) + "\"");
        PutInt64(out, value);
    }
    void BindBlob(int i, std::string_view bytes) override
    {
        std::string& out = Field(i);
        const Kind kind = kinds_[static_cast<std::size_t>(i - 1)];
        if (kind == Kind::kBytea) {
            out.assign(bytes.data(), bytes.size());
            return;
        }
        if (kind == Kind::kInt8)
            throw LedgerError(Described(path_) + " 无法使用：a blob for a bigint column");
        // The byte 1F becomes the text \x1f.
        static constexpr char kHex[] = "0123456789abcdef"; // as a text column takes a bytea
        out = "\\x";
        for (const char c : bytes) {
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 15];
        }
    }
    bool Step() override
    {
        // A row is its field count, then each field's byte length and bytes. With a BIGINT bound
        // to 5 and a second column unbound, that is 2 + 4 + 8 + 4 = 18 bytes, the last four being
        // -1 for NULL.
        PutInt16(buffer_, static_cast<std::int16_t>(fields_.size()));
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            if (set_ & (1ULL << f)) {
                PutInt32(buffer_, static_cast<std::int32_t>(fields_[f].size()));
                buffer_ += fields_[f];
            } else {
                PutInt32(buffer_, -1); // NULL
            }
        }
        // Bindings last for one row only: a column not bound again is NULL in the next row, which
        // is why Reset has nothing to do.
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
        PutInt16(buffer_, -1); // the end of the rows
        Send();
        // Set before the COPY is ended, so that a throw below doesn't make the destructor end it a
        // second time.
        done_ = true;
        if (PQputCopyEnd(conn_, nullptr) != 1)
            throw LedgerError(Described(path_) + " " + Why(conn_, nullptr));
        PGresult* result = PQgetResult(conn_);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        // The message is copied out before PQclear frees the result that holds it.
        const std::string why = ok ? "" : Why(conn_, result);
        PQclear(result);
        Drain();
        if (!ok)
            throw LedgerError(Described(path_) + " " + why);
        if (then_.empty())
            return;
        result = PQexec(conn_, then_.c_str());
        // Only a command without rows counts as success, so the script must not end in a SELECT.
        const bool moved = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string whyNot = moved ? "" : Why(conn_, result);
        PQclear(result);
        if (!moved)
            throw LedgerError(Described(path_) + " " + whyNot);
    }

private:
    std::string& Field(int i)
    {
        if (i < 1 || static_cast<std::size_t>(i) > fields_.size())
            throw LedgerError(Described(path_) + " 无法使用：parameter " + std::to_string(i) +
                              " out of range");
        const auto at = static_cast<std::size_t>(i - 1);
        // Marks the column as bound even when its value turns out empty, which keeps an empty text
        // apart from NULL.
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
            // While a COPY is still open, PQgetResult returns this same status again and again, so
            // waiting for null would never end.
            if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT)
                break;
        }
    }

    PGconn* conn_;
    // Held by reference: the caller's path must outlive the statement.
    const fs::path& path_;
    // Must stay declared before fields_, whose size is taken from it during construction.
    std::vector<Kind> kinds_;
    std::vector<std::string> fields_;
    std::string then_;
    // Bit f is set when field f is bound in the current row; its 64 bits are the limit
    // BulkTargetOf puts on columns.
    std::uint64_t set_ = 0;
    std::string buffer_;
    bool done_ = false;
};

} // namespace

std::optional<BulkTarget> BulkTargetOf(std::string_view head, int values)
{
    // The prefix is dropped by length and not compared, so the head must begin with exactly this
    // text.
    const std::string_view target = head.substr(std::string_view("INSERT INTO ").size());
    const std::size_t open = target.find('(');
    if (values > 64 || open == std::string_view::npos || !target.ends_with(")"))
        return std::nullopt;
    BulkTarget out{std::string(target.substr(0, open)), std::string(target.substr(open)), {}};
    // For "INSERT INTO t(a, b)" the target is "t(a, b)", the bracket is at 1 and the list is the 4
    // characters "a, b", giving the names a and b. The last name has no comma, so the clamped
    // positions leave an empty list and end the loop.
    for (std::string_view list = target.substr(open + 1, target.size() - open - 2); !list.empty();) {
        const std::size_t comma = std::min(list.find(','), list.size());
        std::string_view name = list.substr(0, comma);
        while (name.starts_with(' '))
            name.remove_prefix(1);
        out.names.emplace_back(name);
        list = list.substr(std::min(comma + 1, list.size()));
    }
    if (static_cast<int>(out.names.size()) != values)
        return std::nullopt;
    return out;
}

std::unique_ptr<BackendStatement> MakeBulk(PGconn* conn, std::vector<Kind> kinds, std::string then,
                                           const fs::path& path)
{
    return std::make_unique<PgBulk>(conn, std::move(kinds), std::move(then), path);
}

} // namespace ledger::sql
