// Importing a month's sheet of a one-off income (a severance, an early retirement's lump sum, a
// listed company's equity): read and check it, match its people with the ledger's, then write it
// in one transaction, all or nothing, as the bonus sheet is.
#include <string>
#include <utility>

#include "formats/LumpSheet.h"
#include "ledger/Ledger.h"
#include "store/ImportPeople.h"
#include "ledger/ImportSteps.h"
#include "store/IncomeTables.h"
#include "store/RowCodec.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace sql;
using namespace steps;

namespace {

ParsedSheet<LumpRow> (*ParserOf(SheetKind kind))(const Sheet&)
{
    switch (kind) {
    case SheetKind::kSeverance:
        return &ParseSeveranceSheet;
    case SheetKind::kEarlyRetirement:
        return &ParseEarlyRetirementSheet;
    default:
        return &ParseEquitySheet;
    }
}

} // namespace

ImportResult Ledger::ImportLump(SheetKind kind, YearMonth month, const fs::path& sheetPath,
                                const ImportOptions& options)
{
    codec::CheckMonth(month);
    ParsedSheet<LumpRow> parsed;
    std::string sha256;
    if (std::optional<ImportResult> refused =
            ReadWhole(sheetPath, ParserOf(kind), parsed, sha256, kLumpColumns, &LumpRow::amounts))
        return std::move(*refused);

    Transaction tx(db_, path_);
    const std::int64_t company = CompanyToWrite();
    ImportResult result;
    result.warnings = std::move(parsed.warnings);
    const bool replacing = HasSheet(month, kind);
    if (replacing && !options.replace) {
        result.status = ImportStatus::kAlreadyThere;
        result.message =
            Described(path_) + " 已有 " + YearMonthText(month) + " 月的" + std::string(IncomeSheetName(kind));
        return result;
    }
    // A person stands once on the sheet (ParseLumpSheet): each row is its own person.
    std::vector<BadRow> bad = std::move(parsed.bad);
    std::vector<Person> people(parsed.rows.begin(), parsed.rows.end());
    std::vector<std::int64_t> ids = import::PeopleOf(db_, path_, company, people, bad);
    if (!bad.empty())
        return RefusedRows(std::move(result), std::move(bad));

    const std::string stored(IncomeSheetKey(kind));
    Statement dropRows(db_, "DELETE FROM lump_rows WHERE company = ? AND month = ? AND kind = ?", path_);
    dropRows.Bind(1, company).Bind(2, IncomeMonthKey(month)).Bind(3, stored).Run();
    Statement dropSheet(db_, "DELETE FROM income_sheets WHERE company = ? AND month = ? AND kind = ?", path_);
    dropSheet.Bind(1, company).Bind(2, IncomeMonthKey(month)).Bind(3, stored).Run();
    AddNewPeople(db_, path_, company, people, ids);
    Statement insert(db_,
                     "INSERT INTO lump_rows(company, month, kind, line, person, employee_number, income, "
                     "exempt, years, relief) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     path_);
    const std::size_t total = parsed.rows.size();
    for (std::size_t i = 0; i < total; ++i) {
        if (!GoOn(options, i, total)) {
            result.status = ImportStatus::kCancelled;
            return result;
        }
        const LumpRow& row = parsed.rows[i];
        insert.Bind(1, company).Bind(2, IncomeMonthKey(month)).Bind(3, stored);
        insert.Bind(4, static_cast<std::int64_t>(i)).Bind(5, ids[i]).Bind(6, row.employeeNumber);
        insert.Bind(7, row.amounts[kLumpIncome]).Bind(8, row.amounts[kLumpExempt]);
        insert.Bind(9, static_cast<std::int64_t>(row.years)).Bind(10, row.amounts[kLumpRelief]);
        insert.Run();
    }
    EndIncomeSheet(db_, path_, tx, company, month, stored, replacing, sheetPath, sha256, total, options,
                   result);
    return result;
}

} // namespace ledger
