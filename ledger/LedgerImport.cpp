// Importing a month's pay sheet or a year's opening figures: read and check the sheet, match its
// people with the ledger's, then write it in one transaction, all or nothing.
#include <algorithm>
#include <future>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "ledger/History.h"
#include "ledger/ImportPeople.h"
#include "ledger/Ledger.h"
#include "ledger/RowCodec.h"
#include "ledger/Sqlite.h"
#include "ledger/TextIndex.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace codec;
using namespace sql;
using import::PeopleOf;

namespace {

// A sheet refused for its bad rows, listed in the file's order; a row's own reasons keep the
// order they were found in.
ImportResult RefusedRows(ImportResult result, std::vector<BadRow> bad)
{
    std::stable_sort(bad.begin(), bad.end(), [](const BadRow& a, const BadRow& b) { return a.row < b.row; });
    result.status = ImportStatus::kRefused;
    result.badRows = std::move(bad);
    return result;
}

// The time a month came in, as the months table has always kept it (UTC).
std::string ImportedAt()
{
    std::string at = history::UtcNow(); // 2025-01-31T08:00:00Z
    at[10] = ' ';
    at.pop_back();
    return at;
}

// Rows are written this many to a statement: its start and end, and its checks, once for them all.
// 128 rows of five values keep under the 999 parameters that any SQLite build allows.
constexpr std::size_t kBatch = 128;
// A server takes up to 65,535: fewer, longer statements save its parsing and the round trips.
// (COPY would be quicker still, but PostgreSQL refuses it on a table with row-level security.)
constexpr std::size_t kServerBatch = 2048;

std::string InsertSql(std::string_view head, int values, std::size_t rows)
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
    const std::size_t batch = db->IsPostgres() ? kServerBatch : kBatch;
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

// New people are given the next ids in the order of their numbers, so the index of numbers grows
// at its end rather than splitting pages all over.
template <class Row>
void AddNewPeople(Connection* db, const fs::path& path, const std::vector<Row>& rows,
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
    if (fresh.empty() || db->IsPostgres()) // the server's function added them
        return;
    // Sheets come sorted by number often enough that looking first pays.
    const auto byNumber = [](const Fresh& a, const Fresh& b) { return a.number < b.number; };
    if (!std::is_sorted(fresh.begin(), fresh.end(), byNumber))
        std::sort(fresh.begin(), fresh.end(), byNumber);
    Statement most(db, "SELECT coalesce(max(id), 0) FROM people", path);
    most.Step();
    const std::int64_t next = most.Int(0) + 1;
    InsertRows(
        db, path, "INSERT INTO people(id, id_number, id_type, name)", 4, fresh.size(),
        [&](Statement& insert, int p, std::size_t i) {
            const Row& r = rows[fresh[i].row];
            ids[fresh[i].row] = next + static_cast<std::int64_t>(i);
            insert.Bind(p, ids[fresh[i].row]).BindStatic(p + 1, r.idNumber).BindStatic(p + 2, r.idType);
            insert.BindStatic(p + 3, r.name);
        },
        [](std::size_t) { return true; });
}

bool Cancelled(const ImportOptions& options)
{
    return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

// Between rows of an import: false when it is to stop; every 1,024 rows it looks and tells the
// progress.
bool GoOn(const ImportOptions& options, std::size_t done, std::size_t total)
{
    if (done % 1024 != 0)
        return true;
    if (Cancelled(options))
        return false;
    if (options.progress)
        options.progress(done, total);
    return true;
}

ImportResult Refused(std::string message)
{
    ImportResult r;
    r.status = ImportStatus::kRefused;
    r.message = std::move(message);
    return r;
}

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
    // Each column's total stays within what one amount may be, so every sum the reports make
    // of a year (at most thirteen sheets) fits.
    // Summed row by row, in one pass over the rows.
    std::array<__int128, N> totals{};
    for (const Row& row : parsed.rows)
        for (std::size_t a = 0; a < N; ++a)
            totals[a] += (row.*values)[a];
    for (std::size_t a = 0; a < N; ++a) {
        if (totals[a] > iit::kMaxMoney)
            return path.string() + "：" + std::string(columns[a].heading) + " 的合计超过 " +
                iit::FormatMoney(iit::kMaxMoney, true) + "，超出可计算的范围";
    }
    return std::nullopt;
}

std::optional<std::string> ReadParsed(const fs::path& path, ParsedSheet<PayRow> (*parse)(const Sheet&),
                                      ParsedSheet<PayRow>& parsed)
{
    return ReadParsed(path, parse, parsed, kPayAmountColumns, &PayRow::amounts);
}

std::optional<std::string> ReadParsed(const fs::path& path, ParsedSheet<OpeningRow> (*parse)(const Sheet&),
                                      ParsedSheet<OpeningRow>& parsed)
{
    return ReadParsed(path, parse, parsed, kOpeningColumns, &OpeningRow::figures);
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

history::Entry SheetEntry(std::string action, std::int64_t company, YearMonth month, const fs::path& sheet,
                          std::string sha256, std::size_t rows)
{
    return {std::move(action),         company,           YearMonthText(month),
            sheet.filename().string(), std::move(sha256), static_cast<std::int64_t>(rows)};
}

} // namespace

ImportResult Ledger::ImportMonth(YearMonth month, const fs::path& sheetPath, const ImportOptions& options)
{
    CheckMonth(month);
    SheetHash hash(sheetPath);
    ParsedSheet<PayRow> parsed;
    if (std::optional<std::string> why = ReadParsed(sheetPath, &ParsePaySheet, parsed))
        return Refused(std::move(*why));
    const std::optional<std::string> sha256 = hash.Get();
    if (!sha256)
        return Refused(sheetPath.string() + "：无法读取");
    if (parsed.dataRows == 0)
        return Refused(sheetPath.string() + "：标题行下没有数据");
    if (parsed.dataRows >= static_cast<std::size_t>(kRowsPerMonth))
        return Refused(sheetPath.string() + "：行数过多，超出一个月的容量");

    const ImportCache cache(db_);
    Transaction tx(db_, path_);
    const std::int64_t company = CompanyToWrite();
    db_->LockCompany(company, path_);
    ImportResult result;
    result.warnings = std::move(parsed.warnings);
    const bool replacing = HasMonth(month);
    if (replacing && !options.replace) {
        result.status = ImportStatus::kAlreadyThere;
        result.message = Described(path_) + " 已有 " + YearMonthText(month) + " 月的数据";
        return result;
    }
    if (const std::optional<YearMonth> opening = OpeningMonth(month.year); opening && month < *opening)
        return Refused(Described(path_) + " 的 " + std::to_string(month.year) + " 年从 " +
                       YearMonthText(*opening) + " 月之前的期初数起算，不能再添加更早的月份");

    std::vector<BadRow> bad = std::move(parsed.bad);
    std::vector<std::int64_t> ids = PeopleOf(db_, path_, parsed.rows, bad);

    // The 60,000 rule is for a year that starts in January: a January row in the ledger, or
    // opening figures with the basic deduction of every month since January.
    if (month.month != 1 &&
        std::any_of(parsed.rows.begin(), parsed.rows.end(), [](const PayRow& r) { return r.lowIncome; })) {
        std::unordered_set<std::int64_t> fromJanuary;
        Statement january(db_, "SELECT person FROM pay_rows WHERE id BETWEEN ? AND ?", path_);
        january.Bind(1, FirstRowKey(company, {month.year, 1})).Bind(2, LastRowKey(company, {month.year, 1}));
        while (january.Step())
            fromJanuary.insert(january.Int(0));
        Statement opened(db_,
                         "SELECT person FROM openings WHERE company = ? AND year = ? AND "
                         "allowance >= ? * (month - 1)",
                         path_);
        opened.Bind(1, company).Bind(2, month.year).Bind(3, iit::kMonthlyAllowance);
        while (opened.Step())
            fromJanuary.insert(opened.Int(0));
        for (std::size_t i = 0; i < parsed.rows.size(); ++i)
            if (parsed.rows[i].lowIncome && !fromJanuary.contains(ids[i]))
                bad.push_back(BadRow{parsed.rows[i].row, "适用6万元减除",
                                     "6万元减除须从1月起适用，此人在账本中的本年记录不是从1月开始"});
    }
    if (!bad.empty())
        return RefusedRows(std::move(result), std::move(bad));

    if (options.replace) {
        Statement drop(db_, "DELETE FROM pay_rows WHERE id BETWEEN ? AND ?", path_);
        drop.Bind(1, FirstRowKey(company, month)).Bind(2, LastRowKey(company, month)).Run();
        Statement forget(db_, "DELETE FROM months WHERE month = ?", path_);
        forget.Bind(1, MonthKey(company, month)).Run();
    }
    AddNewPeople(db_, path_, parsed.rows, ids);

    const std::size_t total = parsed.rows.size();
    const std::int64_t first = FirstRowKey(company, month);
    std::vector<std::string> packed(kBatch);
    const bool written = InsertRows(
        db_, path_, "INSERT INTO pay_rows(id, person, employee_number, flags, amounts)", 5, total,
        [&](Statement& insert, int p, std::size_t i) {
            const PayRow& r = parsed.rows[i];
            insert.Bind(p, first + static_cast<std::int64_t>(i)).Bind(p + 1, ids[i]);
            insert.BindStatic(p + 2, r.employeeNumber).Bind(p + 3, PackFlags(r.lowIncome, r.firstWages));
            std::string& blob = packed[i % kBatch];
            PackAmounts(r.amounts, blob);
            insert.BindBlob(p + 4, blob);
        },
        [&](std::size_t i) { return GoOn(options, i, total); });
    if (!written) {
        result.status = ImportStatus::kCancelled;
        return result;
    }
    Statement record(db_, "INSERT INTO months(month, rows, imported) VALUES(?, ?, ?)", path_);
    record.Bind(1, MonthKey(company, month)).Bind(2, static_cast<std::int64_t>(total)).Bind(3, ImportedAt());
    record.Run();
    history::Record(db_, path_,
                    SheetEntry(replacing ? "replace" : "import", company, month, sheetPath, *sha256, total));
    if (Cancelled(options)) {
        result.status = ImportStatus::kCancelled;
        return result;
    }
    tx.Commit();
    if (options.progress)
        options.progress(total, total);
    result.people = total;
    return result;
}

ImportResult Ledger::ImportOpening(YearMonth month, const fs::path& sheetPath, const ImportOptions& options)
{
    CheckMonth(month);
    if (month.month == 1)
        return Refused("期初数用于年度中途启用的账本：1月之前没有期初数");
    SheetHash hash(sheetPath);
    ParsedSheet<OpeningRow> parsed;
    if (std::optional<std::string> why = ReadParsed(sheetPath, &ParseOpeningSheet, parsed))
        return Refused(std::move(*why));
    const std::optional<std::string> sha256 = hash.Get();
    if (!sha256)
        return Refused(sheetPath.string() + "：无法读取");
    // Else a replace would take the year's opening figures away and put nothing back.
    if (parsed.dataRows == 0)
        return Refused(sheetPath.string() + "：标题行下没有数据");
    Transaction tx(db_, path_);
    const std::int64_t company = CompanyToWrite();
    db_->LockCompany(company, path_);
    ImportResult result;
    result.warnings = std::move(parsed.warnings);
    Statement earlier(db_, "SELECT month FROM months WHERE month BETWEEN ? AND ? LIMIT 1", path_);
    if (earlier.Bind(1, MonthKey(company, {month.year, 1})).Bind(2, MonthKey(company, month) - 1).Step())
        return Refused(Described(path_) + " 已有 " + YearMonthText(MonthOfKey(earlier.Int(0))) +
                       " 月的数据，早于期初数所在的月份");
    if (OpeningMonth(month.year) && !options.replace) {
        result.status = ImportStatus::kAlreadyThere;
        result.message = Described(path_) + " 已有 " + std::to_string(month.year) + " 年的期初数";
        return result;
    }
    std::vector<BadRow> bad = std::move(parsed.bad);
    std::vector<std::int64_t> ids = PeopleOf(db_, path_, parsed.rows, bad);
    if (!bad.empty())
        return RefusedRows(std::move(result), std::move(bad));
    Statement drop(db_, "DELETE FROM openings WHERE company = ? AND year = ?", path_);
    drop.Bind(1, company).Bind(2, month.year).Run();
    AddNewPeople(db_, path_, parsed.rows, ids);
    const std::string head = "INSERT INTO openings(company, year, person, month" + OpeningColumnList() + ")";
    const std::size_t total = parsed.rows.size();
    // A server's round trip a row would cost seconds for a large staff: many rows a statement.
    const auto bindRow = [&](auto& insert, int p, std::size_t i) {
        insert.Bind(p, company).Bind(p + 1, month.year).Bind(p + 2, ids[i]).Bind(p + 3, month.month);
        for (std::size_t f = 0; f < kOpeningFigureCount; ++f)
            insert.Bind(p + 4 + static_cast<int>(f), parsed.rows[i].figures[f]);
    };
    bool written = true;
    if (db_->IsPostgres()) {
        written = InsertRows(db_, path_, head, 4 + static_cast<int>(kOpeningFigureCount), total, bindRow,
                             [&](std::size_t i) { return GoOn(options, i, total); });
    } else {
        std::string sql = head + " VALUES(?, ?, ?, ?";
        for (std::size_t f = 0; f < kOpeningFigureCount; ++f)
            sql += ", ?";
        sql += ")";
        Statement insert(db_, sql, path_);
        for (std::size_t i = 0; i < total && written; ++i) {
            written = GoOn(options, i, total);
            if (written) {
                bindRow(insert, 1, i);
                insert.Run();
            }
        }
    }
    if (!written) {
        result.status = ImportStatus::kCancelled;
        return result;
    }
    history::Record(db_, path_, SheetEntry("opening", company, month, sheetPath, *sha256, total));
    tx.Commit();
    if (options.progress)
        options.progress(total, total);
    result.people = total;
    return result;
}

} // namespace ledger
