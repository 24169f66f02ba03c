#pragma once
// The steps every import of a sheet takes: reading and checking it, writing rows in batches,
// telling the progress, and the record's line (matching its people: ImportPeople.h). Only the
// ledger's importing files include it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Money.h"
#include "formats/PaySheet.h"
#include "payroll/Import.h"
#include "payroll/YearMonth.h"
#include "store/History.h"
#include "store/ImportPeople.h"
#include "store/IncomeTables.h"
#include "store/Sql.h"
#include "core/TextIndex.h"
#include "payroll/ImportChecks.h"

namespace ledger::steps {

namespace fs = std::filesystem;
using namespace sql;

// A sheet refused for its bad rows, listed in the file's order; a row's own reasons keep the
// order they were found in.
inline ImportResult RefusedRows(ImportResult result, std::vector<BadRow> bad)
{
    std::stable_sort(bad.begin(), bad.end(), [](const BadRow& a, const BadRow& b) { return a.row < b.row; });
    result.status = ImportStatus::kRefused;
    result.badRows = std::move(bad);
    return result;
}

// Rows are written many to a statement (the dialect's batchRows): its start and end, and its
// checks, once for them all. An import looks whether to go on every this many rows.
inline constexpr std::size_t kBatch = 128;

inline std::string InsertSql(std::string_view head, int values, std::size_t rows)
{
    std::string sql(head);
    sql += " VALUES";
    for (std::size_t r = 0; r < rows; ++r) {
        sql += r == 0 ? "(?" : ",(?";
        for (int v = 1; v < values; ++v)
            sql += ",?";
        sql += ")";
    }
    return sql;
}

// Writes `count` rows of `values` values each, `bind(statement, first parameter, i)` binding the
// i-th; false when `goOn(i)` said to stop before row i (asked at every batch's first row).
template <class Bind, class GoOnAt>
bool InsertRows(Connection* db, const fs::path& path, std::string_view head, int values, std::size_t count,
                Bind bind, GoOnAt goOn)
{
    if (std::unique_ptr<BackendStatement> bulk = db->PrepareBulk(head, values, path)) {
        Statement rows(std::move(bulk), path);
        for (std::size_t i = 0; i < count; ++i) {
            if (i % kBatch == 0 && !goOn(i))
                return false;
            bind(rows, 1, i);
            rows.Step();
        }
        rows.Finish();
        return true;
    }
    const std::size_t batch = db->Behaviour().batchRows;
    std::optional<Statement> full;
    for (std::size_t i = 0; i < count; i += batch) {
        for (std::size_t at = i; at < std::min(i + batch, count); at += kBatch)
            if (!goOn(at))
                return false;
        const std::size_t rows = std::min(batch, count - i);
        std::optional<Statement> tail;
        if (rows == batch && !full)
            full.emplace(db, InsertSql(head, values, batch), path);
        else if (rows < batch)
            tail.emplace(db, InsertSql(head, values, rows), path);
        Statement& insert = rows == batch ? *full : *tail;
        for (std::size_t r = 0; r < rows; ++r)
            bind(insert, static_cast<int>(r) * values + 1, i + r);
        insert.Step();
        insert.Again();
    }
    return true;
}

// The first of `count` new people's ids on a server, taken as its people function takes them: one
// block of the sequence, under the lock every taker of ids holds for that only (let go on any error).
inline std::int64_t ServerIds(Connection* db, const fs::path& path, std::size_t count)
{
    const std::string block =
        "DO $$ DECLARE ids text := pg_get_serial_sequence('people', 'id'); first bigint; BEGIN "
        "PERFORM pg_advisory_lock(1414941785, 0); "
        "BEGIN first := nextval(ids); PERFORM setval(ids, first + " +
        std::to_string(count) +
        " - 1); "
        "EXCEPTION WHEN OTHERS OR query_canceled THEN PERFORM pg_advisory_unlock(1414941785, 0); RAISE; END; "
        "PERFORM pg_advisory_unlock(1414941785, 0); "
        "PERFORM set_config('talvex.first_person', first::text, true); END $$";
    Execute(db, block.c_str(), path);
    Statement first(db, "SELECT current_setting('talvex.first_person')::bigint", path);
    first.Step();
    return first.Int(0);
}

// New people are given the next ids in the order of their numbers, so the index of numbers grows
// at its end rather than splitting pages all over.
template <class Row>
void AddNewPeople(Connection* db, const fs::path& path, std::int64_t company, const std::vector<Row>& rows,
                  std::vector<std::int64_t>& ids)
{
    struct Fresh {
        std::string_view number;
        std::size_t row;
    };
    std::vector<Fresh> fresh;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (ids[i] == 0)
            fresh.push_back(Fresh{rows[i].idNumber, i});
    const import::NewPeople how =
        fresh.empty() ? import::NewPeople::kFunction : import::HowPeopleAdded(db, path);
    if (how == import::NewPeople::kFunction) // else the server's function added them
        return;
    // Sheets come sorted by number often enough that looking first pays.
    const auto byNumber = [](const Fresh& a, const Fresh& b) { return a.number < b.number; };
    if (!std::is_sorted(fresh.begin(), fresh.end(), byNumber))
        std::sort(fresh.begin(), fresh.end(), byNumber);
    if (how == import::NewPeople::kCopied) {
        // Copied in the order of their ids, which the server's function gives them as one block.
        Execute(
            db,
            "DROP TABLE IF EXISTS pg_temp.talvex_new_people;\n"
            "CREATE TEMPORARY TABLE talvex_new_people(ord bigint, id_number text, id_type text, name text) "
            "ON COMMIT DROP;\n"
            // Read by the function as the ledger's owner; no other session reads a temporary table.
            "GRANT SELECT ON pg_temp.talvex_new_people TO PUBLIC;\n",
            path);
        InsertRows(
            db, path, "INSERT INTO pg_temp.talvex_new_people(ord, id_number, id_type, name)", 4, fresh.size(),
            [&](Statement& insert, int p, std::size_t i) {
                const Row& r = rows[fresh[i].row];
                insert.Bind(p, static_cast<std::int64_t>(i)).BindStatic(p + 1, r.idNumber);
                insert.BindStatic(p + 2, r.idType).BindStatic(p + 3, r.name);
            },
            [](std::size_t) { return true; });
        Statement add(db, "SELECT talvex_add_people(?::bigint)", path);
        add.Bind(1, company);
        const std::int64_t next = add.Step() ? add.Int(0) : 0;
        for (std::size_t i = 0; i < fresh.size(); ++i)
            ids[fresh[i].row] = next + static_cast<std::int64_t>(i);
        return;
    }
    // Where a server's function may add people too, their ids come from its sequence.
    const std::int64_t next = db->Behaviour().serverAddsPeople ? ServerIds(db, path, fresh.size()) : [&] {
        Statement most(db, "SELECT coalesce(max(id), 0) FROM people", path);
        most.Step();
        return most.Int(0) + 1;
    }();
    InsertRows(
        db, path, "INSERT INTO people(id, company, id_number, id_type, name)", 5, fresh.size(),
        [&](Statement& insert, int p, std::size_t i) {
            const Row& r = rows[fresh[i].row];
            ids[fresh[i].row] = next + static_cast<std::int64_t>(i);
            insert.Bind(p, ids[fresh[i].row]).Bind(p + 1, company).BindStatic(p + 2, r.idNumber);
            insert.BindStatic(p + 3, r.idType).BindStatic(p + 4, r.name);
        },
        [](std::size_t) { return true; });
}

// The time a month came in, as the months table has always kept it (UTC).
inline std::string ImportedAt()
{
    std::string at = history::UtcNow(); // 2025-01-31T08:00:00Z
    at[10] = ' ';
    at.pop_back();
    return at;
}

inline bool Cancelled(const ImportOptions& options)
{
    return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

// Between rows of an import: false when it is to stop; every 1,024 rows it looks and tells the
// progress.
inline bool GoOn(const ImportOptions& options, std::size_t done, std::size_t total)
{
    if (done % 1024 != 0)
        return true;
    if (Cancelled(options))
        return false;
    if (options.progress)
        options.progress(done, total);
    return true;
}

inline ImportResult Refused(std::string message)
{
    ImportResult r;
    r.status = ImportStatus::kRefused;
    r.message = std::move(message);
    return r;
}

// The sheet's SHA-256 for the record, taken on a thread of its own while the sheet is read, so
// the import takes no longer for it; given up as soon as the sheet is refused (a huge file).
class SheetHash {
public:
    explicit SheetHash(const fs::path& path)
        : result_(std::async(std::launch::async, [this, path] { return history::FileSha256(path, stop_); }))
    {}
    ~SheetHash() { stop_ = true; } // then the future waits for a thread that ends at its next piece
    SheetHash(const SheetHash&) = delete;
    SheetHash& operator=(const SheetHash&) = delete;
    std::optional<std::string> Get() { return result_.get(); }

private:
    std::atomic<bool> stop_ = false;
    std::future<std::optional<std::string>> result_;
};

// Reads and checks a sheet; why it cannot be taken as a whole, naming the file, or nothing. The
// rows' bad cells stay in `parsed`.
template <class Row, std::size_t N>
std::optional<std::string> ReadParsed(const fs::path& path, ParsedSheet<Row> (*parse)(const Sheet&),
                                      ParsedSheet<Row>& parsed, const std::array<AmountColumn, N>& columns,
                                      std::array<Cents, N> Row::*values)
{
    Sheet sheet;
    try {
        sheet = ReadSheet(path); // its messages name the file
    } catch (const SheetError& e) {
        return e.what();
    }
    try {
        parsed = parse(sheet);
    } catch (const SheetError& e) {
        return path.string() + "：" + e.what();
    }
    if (const std::optional<std::size_t> over = FirstColumnOver(parsed.rows, values))
        return path.string() + "：" + ColumnTotalProblem(columns[*over].heading);
    return std::nullopt;
}

inline std::optional<std::string> ReadParsed(const fs::path& path, ParsedSheet<PayRow> (*parse)(const Sheet&),
                                             ParsedSheet<PayRow>& parsed)
{
    return ReadParsed(path, parse, parsed, kPayAmountColumns, &PayRow::amounts);
}

inline std::optional<std::string> ReadParsed(const fs::path& path,
                                             ParsedSheet<OpeningRow> (*parse)(const Sheet&),
                                             ParsedSheet<OpeningRow>& parsed)
{
    return ReadParsed(path, parse, parsed, kOpeningColumns, &OpeningRow::figures);
}

// What every import does first: reads, checks and hashes the sheet. The refusal, naming the
// file, when it cannot be taken as a whole (unreadable, refused, or nothing below its headings);
// else nothing, with `sha256` the record's. The rows' bad cells stay in `parsed`.
template <class Row, class... Columns>
std::optional<ImportResult> ReadWhole(const fs::path& path, ParsedSheet<Row> (*parse)(const Sheet&),
                                      ParsedSheet<Row>& parsed, std::string& sha256,
                                      const Columns&... columns)
{
    SheetHash hash(path);
    if (std::optional<std::string> why = ReadParsed(path, parse, parsed, columns...))
        return Refused(std::move(*why));
    std::optional<std::string> digest = hash.Get();
    if (!digest)
        return Refused(path.string() + "：无法读取");
    // Else a replace would take the month's (or the year's opening) figures away and put nothing back.
    if (parsed.dataRows == 0)
        return Refused(path.string() + "：标题行下没有数据");
    sha256 = std::move(*digest);
    return std::nullopt;
}

inline history::Entry SheetEntry(std::string action, std::int64_t company, YearMonth month,
                                 const fs::path& sheet, std::string sha256, std::size_t rows)
{
    return {std::move(action),         company,           YearMonthText(month),
            sheet.filename().string(), std::move(sha256), static_cast<std::int64_t>(rows)};
}

// An income sheet's import once its rows are written: its line in income_sheets, the record's line,
// and the commit (or, cancelled meanwhile, the rollback the transaction's end gives).
inline void EndIncomeSheet(Connection* db, const fs::path& path, Transaction& tx, std::int64_t company,
                           YearMonth month, const std::string& stored, bool replacing, const fs::path& sheet,
                           const std::string& sha256, std::size_t total, const ImportOptions& options,
                           ImportResult& result)
{
    Statement record(
        db, "INSERT INTO income_sheets(company, month, kind, rows, imported) VALUES(?, ?, ?, ?, ?)", path);
    record.Bind(1, company).Bind(2, IncomeMonthKey(month)).Bind(3, stored);
    record.Bind(4, static_cast<std::int64_t>(total)).Bind(5, ImportedAt()).Run();
    history::Record(
        db, path,
        SheetEntry((replacing ? "replace-" : "import-") + stored, company, month, sheet, sha256, total));
    if (Cancelled(options)) {
        result.status = ImportStatus::kCancelled;
        return;
    }
    tx.Commit();
    if (options.progress)
        options.progress(total, total);
    result.people = total;
}

} // namespace ledger::steps
