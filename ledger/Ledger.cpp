// The ledger file: where it lives, opening it (its schema in Schema.cpp), and what it holds.
// Its employers are in LedgerCompanies.cpp, importing in LedgerImport.cpp, the report in
// LedgerReport.cpp.
#include "ledger/Ledger.h"

#include <algorithm>

#include <cstdlib>
#include <utility>

#include "ledger/RowCodec.h"
#include "ledger/Schema.h"
#include "ledger/Sqlite.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace codec;
using namespace sql;

fs::path Ledger::DefaultPath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (data != nullptr && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr ? home : ".") / ".local" / "share";
    }
    return base / "Talvex" / "ledger.sqlite";
}

Ledger Ledger::Open(const fs::path& path, OpenMode mode) { return Open(path, mode, schema::Migrations()); }

Ledger Ledger::Open(const fs::path& path, OpenMode mode, std::span<const Migration> migrations)
{
    std::error_code error;
    if (!fs::exists(path, error)) {
        if (mode == OpenMode::kExisting)
            throw LedgerError(Described(path) + " 不存在");
        schema::CreateEmptyFile(path);
    }
    sqlite3* db = nullptr;
    // Never SQLITE_OPEN_CREATE: a file that went missing since is not silently made anew.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        throw LedgerError("无法打开" + Described(path) + "：" + message);
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    Ledger ledger(path, db); // closes the file if it is refused
    schema::Prepare(db, path, mode, migrations);
    return ledger;
}

bool Ledger::IsOwnFile(const fs::path& path) const
{
    std::error_code error;
    const fs::path mine = fs::weakly_canonical(path_, error);
    const fs::path other = fs::weakly_canonical(path, error);
    if (mine.empty())
        return false;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const fs::path file = mine.string() + suffix;
        if (other == file || fs::equivalent(path, file, error))
            return true;
    }
    return false;
}

Ledger::Ledger(fs::path path, sqlite3* db) : path_(std::move(path)), db_(db) {}

Ledger::Ledger(Ledger&& other) noexcept
    : path_(std::move(other.path_)), db_(std::exchange(other.db_, nullptr)), chosen_(other.chosen_)
{}

Ledger& Ledger::operator=(Ledger&& other) noexcept
{
    if (this != &other) {
        sqlite3_close_v2(db_);
        path_ = std::move(other.path_);
        db_ = std::exchange(other.db_, nullptr);
        chosen_ = other.chosen_;
    }
    return *this;
}

Ledger::~Ledger() { sqlite3_close_v2(db_); }

std::vector<YearMonth> Ledger::Months() const
{
    std::vector<YearMonth> months;
    const std::int64_t company = CompanyId();
    Statement all(db_, "SELECT month FROM months WHERE month BETWEEN ? AND ? ORDER BY month", path_);
    all.Bind(1, company * kMonthsPerCompany).Bind(2, (company + 1) * kMonthsPerCompany - 1);
    while (all.Step())
        months.push_back(MonthOfKey(all.Int(0)));
    const std::vector<YearMonth> others = IncomeSheetMonths();
    if (others.empty())
        return months;
    months.insert(months.end(), others.begin(), others.end());
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    return months;
}

bool Ledger::HasMonth(YearMonth month) const
{
    return HasSheet(month, SheetKind::kWages) || HasSheet(month, SheetKind::kBonus) ||
        HasSheet(month, SheetKind::kLabour);
}

std::optional<YearMonth> Ledger::OpeningMonth(int year) const
{
    Statement first(db_, "SELECT month FROM openings WHERE company = ? AND year = ? LIMIT 1", path_);
    if (!first.Bind(1, CompanyId()).Bind(2, year).Step())
        return std::nullopt;
    return YearMonth{year, static_cast<int>(first.Int(0))};
}

} // namespace ledger
