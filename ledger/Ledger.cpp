// The ledger: where its file lives by default, opening it (store/Open.cpp), and what it holds.
// Its employers are in LedgerCompanies.cpp, importing in LedgerImport.cpp, the report in
// LedgerReport.cpp.
#include "ledger/Ledger.h"

#include <algorithm>

#include <cstdlib>
#include <utility>

#include "store/History.h"
#include "store/PayRows.h"
#include "store/Open.h"
#include "store/RowCodec.h"
#include "store/Schema.h"
#include "store/Sql.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace codec;
using namespace sql;

fs::path Ledger::DefaultPath()
{
#ifdef _WIN32
    // The user's own local application data, as Windows programs keep theirs.
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && *local != L'\0')
        return fs::path(local) / "Talvex" / "ledger.sqlite";
#endif
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // An empty or relative XDG_DATA_HOME counts as unset: the XDG rules accept only absolute
    // paths, and a relative one would move the ledger with the working directory.
    if (data != nullptr && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        // With no HOME either, the path is relative to the current directory.
        base = fs::path(home != nullptr ? home : ".") / ".local" / "share";
    }
    return base / "Talvex" / "ledger.sqlite";
}

Ledger Ledger::Open(const fs::path& path, OpenMode mode) { return Open(path, mode, schema::Migrations()); }

Ledger Ledger::Open(const fs::path& path, OpenMode mode, std::span<const Migration> migrations)
{
    OpenedLedger opened = OpenLedger(path, mode, migrations);
    // release() hands the connection to the new Ledger, whose destructor deletes it; from here on
    // nothing else may free it.
    return Ledger(std::move(opened.shown), opened.db.release());
}

Ledger Ledger::Init(const fs::path& where)
{
    OpenedLedger opened = InitLedger(where);
    return Ledger(std::move(opened.shown), opened.db.release());
}

std::vector<std::string> Ledger::Check() const
{
    std::optional<std::vector<std::string>> damage = db_->CheckPages(true, path_);
    if (!damage)
        throw LedgerError(Described(path_) +
                          " 是 PostgreSQL 数据库，由服务器检查（如 amcheck），本程序只检查账本文件");
    return std::move(*damage);
}

bool Ledger::IsOwnFile(const fs::path& path) const
{
    const std::span<const char* const> suffixes = db_->Behaviour().fileSuffixes;
    if (suffixes.empty())
        return false; // a server's database: no file of it here
    std::error_code error;
    const fs::path mine = fs::weakly_canonical(path_, error);
    const fs::path other = fs::weakly_canonical(path, error);
    // A path that could not be resolved comes back empty, and the names built below would then be
    // bare suffixes, matching unrelated files.
    if (mine.empty())
        return false;
    for (const char* suffix : suffixes) {
        const fs::path file = mine.string() + suffix;
        // The name comparison also works for a journal that does not exist yet; equivalent()
        // catches a hard link under another name, and gives false through `error` when it cannot
        // compare them.
        if (other == file || fs::equivalent(path, file, error))
            return true;
    }
    return false;
}

Ledger::Ledger(fs::path path, sql::Connection* db) : path_(std::move(path)), db_(db) {}

// The moved-from ledger is left with a null connection, so its destructor deletes nothing; it may
// only be destroyed or assigned to.
Ledger::Ledger(Ledger&& other) noexcept
    : path_(std::move(other.path_)), db_(std::exchange(other.db_, nullptr)), chosen_(other.chosen_)
{}

Ledger& Ledger::operator=(Ledger&& other) noexcept
{
    // Moving onto itself would delete the connection and then store the dangling pointer again.
    if (this != &other) {
        delete db_;
        path_ = std::move(other.path_);
        db_ = std::exchange(other.db_, nullptr);
        chosen_ = other.chosen_;
    }
    return *this;
}

Ledger::~Ledger() { delete db_; }

std::vector<YearMonth> Ledger::Months() const
{
    std::vector<YearMonth> months = store::PayRows(db_, path_).Months(CompanyId());
    const std::vector<YearMonth> others = IncomeSheetMonths();
    if (others.empty())
        return months;
    // Wages in months 1 and 2 with a bonus in 2 and 3 give 1, 2, 2, 3 once sorted, then 1, 2, 3;
    // unique drops only neighbours, so the sort must come first.
    months.insert(months.end(), others.begin(), others.end());
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    return months;
}

bool Ledger::HasMonth(YearMonth month) const
{
    // A sheet kind missing from this list would leave a month holding only that kind reported as
    // absent.
    return HasSheet(month, SheetKind::kWages) || HasSheet(month, SheetKind::kBonus) ||
        HasSheet(month, SheetKind::kLabour) || HasSheet(month, SheetKind::kSeverance) ||
        HasSheet(month, SheetKind::kEarlyRetirement) || HasSheet(month, SheetKind::kEquity);
}

// Passes chosen_ itself rather than CompanyId(), so a ledger of several employers can show its
// history before one is chosen.
std::vector<HistoryEntry> Ledger::History() const { return history::Read(db_, path_, chosen_); }

std::optional<YearMonth> Ledger::OpeningMonth(int year) const
{
    // One row is enough, as a year's opening figures all share one month.
    Statement first(db_, "SELECT month FROM openings WHERE company = ? AND year = ? LIMIT 1", path_);
    if (!first.Bind(1, CompanyId()).Bind(2, year).Step())
        return std::nullopt;
    return YearMonth{year, static_cast<int>(first.Int(0))};
}

} // namespace ledger
