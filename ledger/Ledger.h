#pragma once
// The payroll ledger: one SQLite file (or an office's PostgreSQL database, shared by its clerks,
// each seeing the employers granted to their role) holding any number of employers (扣缴单位), the people
// they pay (each employer's own records of them) and each employer's months of pay-sheet rows as imported. The tax year is kept per
// employer and person: the cumulative method counts only what this employer paid. A month's withholding is computed from those rows by the cumulative
// method, never stored, so a replaced month changes every later month's results.
//
// Qt-free; the roster command of talvex-calc and the program's ledger page both use it.
//
//   ledger::Ledger book = ledger::Ledger::Open(ledger::Ledger::DefaultPath());
//   book.UseCompany("91350100M000100Y43"); // not needed while the ledger has one employer
//   ledger::ImportResult r = book.ImportMonth({2024, 5}, "2024-05.xlsx");
//   if (r.status == ledger::ImportStatus::kRefused)
//       for (const ledger::BadRow& bad : r.badRows) ...
//   ledger::MonthReport report = book.Report({2024, 5});
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ComprehensiveIncome.h"
#include "core/Withholding.h"
#include "formats/PaySheet.h" // BadRow
#include "payroll/Employer.h"
#include "payroll/Import.h"
#include "payroll/PayRun.h"
#include "formats/Report.h"
#include "payroll/YearMonth.h"
#include "store/AccountRows.h" // StoredAccounts
#include "store/History.h" // HistoryEntry
#include "store/Store.h" // LedgerError, OpenMode, Migration

namespace ledger::sql {
class Connection;
}

namespace ledger {

// The ledger holds several employers and none was chosen (UseCompany): what() names them.
class CompanyNeeded : public LedgerError {
public:
    using LedgerError::LedgerError;
};

// "2025-04 月：张三（110105…）个税 120.00 → 90.00、…；2025-05 月：…", at most a few people a month
// named, then how many there are.
std::string LaterChangesText(const std::vector<LaterChange>& changes);

// A person's year at the employer: the wages' months, the bonus and the labour payments, and a
// preview of the annual settlement (年度汇算) from what this employer paid and withheld.
struct PersonIncomeYear {
    std::optional<iit::WithholdingYear> wages; // as PersonYear gives it
    std::vector<BonusLine> bonus; // at most one a year
    std::vector<LabourPayment> labour; // by month
    std::vector<LumpLine> lumps; // the one-off incomes, by month
    iit::AnnualInput settlementInput; // the year's figures the preview is computed from
    iit::AnnualSettlement settlement;
};

// One open ledger. Use it from one thread at a time (an import may run on a worker thread while
// the caller waits for it; a second Ledger opened on the same file is another connection).
class Ledger {
public:
    // $XDG_DATA_HOME/Talvex/ledger.sqlite, or ~/.local/share/Talvex/ledger.sqlite.
    static std::filesystem::path DefaultPath();

    // kCreate: an import may make the ledger. kExisting: a missing file, or one that is not yet
    // a ledger (such as an empty file), is refused and left as it is. `path` may also be a
    // PostgreSQL URI (postgresql://clerk@host/payroll): its schema is made only by Init.
    using OpenMode = ledger::OpenMode;
    // Opens the ledger at `path`, creating it (mode 0600, and its folder) when there is no file.
    // An existing file is checked and never overwritten. A ledger of an older version is
    // upgraded (whatever the caller then does with it), in one transaction, after a copy of the
    // file is put beside it ("ledger.sqlite.v1.bak"; the first free "ledger.sqlite.v1.<n>.bak"
    // when that is taken). Throws LedgerError, the file as it was, for a damaged file (damage in
    // the pages opening reads, or anywhere before an upgrade; later calls refuse the damaged pages
    // they read), one that is not a ledger, one from a newer Talvex, one that cannot be read, or a
    // failed upgrade.
    static Ledger Open(const std::filesystem::path& path, OpenMode mode = OpenMode::kCreate);
    // The same with `migrations` in place of the program's own upgrades.
    static Ledger Open(const std::filesystem::path& path, OpenMode mode,
                       std::span<const Migration> migrations);

    // Makes a new ledger: the schema in an empty PostgreSQL database, or a new file. Refuses a
    // database holding other tables, and a ledger that is there already.
    static Ledger Init(const std::filesystem::path& where);

    Ledger(Ledger&&) noexcept;
    Ledger& operator=(Ledger&&) noexcept;
    ~Ledger();

    // Reads the whole file and checks every page of it (SQLite's integrity_check), which opening
    // does not: each command checks only the pages it reads, so that its time does not grow with
    // other employers' data (and an upgrade checks the whole file first). Nothing when the file is
    // sound; else what is damaged, a line each. Throws LedgerError for a server's database, whose
    // pages are the server's to check.
    std::vector<std::string> Check() const;

    // The file, or the URI without its password.
    const std::filesystem::path& Path() const { return path_; }
    // True when `path` is the ledger's file or its journal (-journal, -wal, -shm), by name after
    // links or as the same file: a report written there would destroy the ledger.
    bool IsOwnFile(const std::filesystem::path& path) const;

    // The employers, in the order they came into the ledger.
    std::vector<Company> Companies() const;
    // Adds an employer. Throws LedgerError for a tax id that is not a 统一社会信用代码 (TaxId.h),
    // one the ledger has already, or an empty name.
    void AddCompany(const Company& company);
    // Changes the name or the city (those given) of the employer with `taxId`. When no employer
    // has it, the one employer without a tax id (the one a first import, or the upgrade of an
    // older ledger, made) is given it. Throws LedgerError when neither is there, or for a bad
    // tax id or an empty name.
    void SetCompany(std::string_view taxId, const std::optional<std::string>& name,
                    const std::optional<std::string>& city);
    // The employer every call below works on. Until this is called: the ledger's only employer;
    // with none yet, a first import makes one named after the file, without a tax id; with
    // several, the calls below throw CompanyNeeded. An empty `taxId` names the employer without
    // one. Throws LedgerError when no employer has `taxId` (for a clerk on a server, also when it
    // is there but not granted: "无权访问该扣缴单位", whether it is there or not).
    void UseCompany(std::string_view taxId);

    // PostgreSQL: lets the database role see and work on the chosen employer (every table's rows
    // of it, by row-level security), or no longer; the owner's to do. Revoking a role's last grant
    // takes every privilege it had on the ledger. Throws LedgerError, and for a file ledger (whose
    // mode 0600 is its access control).
    void Grant(std::string_view role);
    void Revoke(std::string_view role);
    struct RoleGrant {
        std::string role;
        Company company;
    };
    // Every grant the connecting role may see, by employer then role.
    std::vector<RoleGrant> Grants() const;

    // What was done to the ledger, oldest first: every import, replace, opening import and
    // upgrade. Once UseCompany was called, the chosen employer's and the upgrades only.
    std::vector<HistoryEntry> History() const;

    // The months the ledger holds, ascending: those with any sheet (a month may have a bonus or
    // labour sheet and no wages).
    std::vector<YearMonth> Months() const;
    bool HasMonth(YearMonth month) const;
    bool HasSheet(YearMonth month, SheetKind kind) const;
    // The months of a year before which opening figures were imported (at most one a year).
    std::optional<YearMonth> OpeningMonth(int year) const;

    // Imports a month's pay sheet (CSV or XLSX, told apart by content), all or nothing in one
    // transaction. A sheet that cannot be read, or has bad rows, is refused (the result says why).
    // The result's laterChanges say whose tax it changed in the year's later months.
    // Throws LedgerError when the ledger cannot be used (busy for more than a couple of seconds, a
    // failed write).
    ImportResult ImportMonth(YearMonth month, const std::filesystem::path& sheet,
                             const ImportOptions& options = {});
    // Imports a month's sheet of `kind` like ImportMonth. A bonus sheet is refused for a person
    // who had a bonus in another month of the year (one a year), naming that month; a labour
    // sheet for a 所得项目 not taxed per payment. A month's bonus or labour sheet is replaced with
    // options.replace like its wages.
    ImportResult ImportSheet(SheetKind kind, YearMonth month, const std::filesystem::path& sheet,
                             const ImportOptions& options = {});
    // Imports opening figures: each person's cumulative figures from January to the month
    // before `month`. Refused when the ledger holds an earlier month of that year.
    ImportResult ImportOpening(YearMonth month, const std::filesystem::path& sheet,
                               const ImportOptions& options = {});

    // The month's withholding for everyone in its sheet, in the sheet's order. Throws
    // LedgerError when the month is not in the ledger.
    MonthReport Report(YearMonth month) const;
    // The month's wage sheet as MonthSheet gives it. Throws LedgerError when the month has no
    // wage sheet in the ledger.
    std::vector<PayRow> MonthRows(YearMonth month) const;

    // One person's year at the employer, by 证件号码: a MonthRow for each month with a row
    // (month = 1..12; a month without one was not employed here), with the totals, and the year's
    // bonus (taxed on its own, beside what it would add joined to December's wages) when the
    // person had one here. Nothing when the person has no row that year.
    std::optional<iit::WithholdingYear> PersonYear(int year, std::string_view idNumber) const;

    // The month's wage sheet as it was imported, in its order (each row's `row` its place, from 1);
    // empty when the month is not in the ledger.
    std::vector<PayRow> MonthSheet(YearMonth month) const;
    // The first month each person (by 证件号码) has a wage row at the employer, in any year.
    std::map<std::string, YearMonth, std::less<>> FirstMonthsPaid() const;
    // The month's bonuses in the sheet's order, and its labour payments in the order of each
    // one's first row; empty when the month has no such sheet.
    std::vector<BonusLine> MonthBonus(YearMonth month) const;
    std::vector<LabourPayment> MonthLabour(YearMonth month) const;
    // The month's one-off incomes, by kind (severance, early retirement, equity), each in its
    // sheet's order; an equity grant taxed with the person's earlier ones of the year.
    std::vector<LumpLine> MonthLumps(YearMonth month) const;
    // Nothing when the person has no wages, bonus or labour that year.
    std::optional<PersonIncomeYear> PersonIncomes(int year, std::string_view idNumber) const;
    // The payroll run's settings of the chosen employer (PayRun.h): its pay items in their
    // order, and its housing-fund rate (percent as text; nothing: the city's minimum).
    std::vector<PayItem> PayItems() const;
    // The employer the calls work on (an empty one while the ledger has none).
    Company ChosenCompany() const;
    // Replaces every pay item. Throws LedgerError for an empty or repeated name, one with control
    // or format characters, or one a wage list already reads (WageListHeadings, 缴费基数,
    // 公积金基数); the run's own headings are the payroll run's to refuse (payrun::SetPayItems).
    void SetPayItems(const std::vector<PayItem>& items);
    std::optional<std::string> HousingFundRate() const;
    void SetHousingFundRate(const std::optional<std::string>& rate);
    // Stores a run's month: its tax rows as ImportMonth does (so Report works on it) and the
    // run's own figures, all or nothing in one transaction. `sheet` is the wage list, for the
    // record; `bad`, its rows refused already, to which the ledger's checks of the people add
    // theirs. The same results as ImportMonth; refused too, naming the row, the person and the
    // figures, where a net pay (NetPayOf) would be negative.
    ImportResult StoreRun(StoredRun run, const std::filesystem::path& sheet,
                          const ImportOptions& options = {}, std::vector<BadRow> bad = {});
    // The month's run; nothing when the month is not there or came from a tax sheet.
    std::optional<StoredRun> ReadStoredRun(YearMonth month) const;
    // Whether the month came from a run (ReadStoredRun would give it), without reading it.
    bool HasRun(YearMonth month) const;
    // Each row's 备注 in MonthRows' order: its wage list's for a run, "" for a month imported.
    std::vector<std::string> MonthNotes(YearMonth month) const;
    // The chosen employer's accounts for the payroll vouchers as stored: its rows and the shipped
    // chart it chose (payrun::EmployerAccounts reads them); replaced whole.
    store::StoredAccounts EmployerAccountRows() const;
    void SetEmployerAccountRows(const store::StoredAccounts& accounts);

private:
    struct MonthToWrite {
        YearMonth month;
        std::vector<PayRow> rows;
        std::vector<BadRow> bad; // found already; the people's checks add theirs
        std::filesystem::path sheet;
        std::string sha256;
        std::vector<std::string> warnings;
        // Given each row's tax this month as the rows written give it, the rows that refuse the
        // month; none when unset.
        std::function<std::vector<BadRow>(std::span<const iit::Cents> taxes)> checkTaxes;
    };
    // Each wage row's tax by the cumulative rule in `year`'s months from..to, with its key and
    // person, in key order: read on this connection alone, so that inside a write it sees what
    // the write wrote.
    struct RowTax {
        std::int64_t key = 0;
        std::int64_t person = 0;
        iit::Cents tax = 0;
    };
    std::vector<RowTax> RowTaxes(std::int64_t company, int year, int from, int to) const;
    // The later months' rows whose tax differs between `before` and `after` (RowTaxes of the same
    // months), by month.
    std::vector<LaterChange> ChangedLater(const std::vector<RowTax>& before,
                                          const std::vector<RowTax>& after) const;
    // A month's rows in one transaction, for ImportMonth and StoreRun; `alsoWrite` writes more
    // inside it, after the rows.
    ImportResult WriteMonth(MonthToWrite& write, const ImportOptions& options,
                            const std::function<void(std::int64_t company)>& alsoWrite);
    // Removes the run's own figures of the month, inside the caller's transaction.
    void ForgetRun(std::int64_t company, YearMonth month);
    Ledger(std::filesystem::path path, sql::Connection* db);
    // Gives `wages` the person's bonus of the year, both ways (as the withholding page shows one),
    // when they had one here.
    void AddYearBonus(int year, std::int64_t person, iit::WithholdingYear& wages) const;
    // The months with a bonus or labour sheet, ascending.
    std::vector<YearMonth> IncomeSheetMonths() const;
    ImportResult ImportIncome(SheetKind kind, YearMonth month, const std::filesystem::path& sheet,
                              const ImportOptions& options);
    ImportResult ImportLump(SheetKind kind, YearMonth month, const std::filesystem::path& sheet,
                            const ImportOptions& options);
    // The one-off incomes of the employer's months from..to (of one person's only, unless 0), each
    // equity grant with the person's earlier equity of its year.
    std::vector<LumpLine> ReadLumps(YearMonth from, YearMonth to, std::int64_t person) const;
    // Report's one reading of the month, in one read transaction; throws ScanBusy when a writer
    // came to commit meanwhile.
    MonthReport ReadReport(YearMonth month, std::int64_t company) const;
    // The employer the calls work on (see UseCompany); 0, with no rows, when there is none yet.
    std::int64_t CompanyId() const;
    // The same for a write, inside its transaction, which then holds the employer (on a server,
    // against other clerks' writes); the first employer is made when there is none.
    std::int64_t CompanyToWrite();
    std::filesystem::path path_;
    sql::Connection* db_ = nullptr; // owned
    std::optional<std::int64_t> chosen_;
};

} // namespace ledger
