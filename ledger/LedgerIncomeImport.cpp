// Importing a month's bonus or labour sheet: read and check it, match its people with the
// ledger's, hold a person to one bonus a year, then write it in one transaction, all or nothing.
#include <string>
#include <unordered_map>
#include <utility>

#include "store/ImportPeople.h"
#include "ledger/ImportSteps.h"
#include "formats/IncomeSheets.h"
#include "store/IncomeTables.h"
#include "ledger/Ledger.h"
#include "store/RowCodec.h"
#include "payroll/ImportChecks.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace sql;
using namespace steps;

namespace {

// The sheet's people, each once, in the order of their first rows, and each row's person among
// them. A person's later rows must give the name and type of the first.
template <class Row>
std::vector<Person> PeopleOf(const std::vector<Row>& rows, std::vector<std::size_t>& personOf,
                             std::vector<BadRow>& bad)
{
    // For rows with the numbers A, B, A, people becomes A, B and personOf becomes 0, 1, 0. Both
    // are filled even when rows are bad, so the later checks can still use them.
    std::vector<Person> people;
    TextIndex first(rows.size());
    personOf.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Offers the index the person would get if new. For a number already seen, the index given
        // at its first row comes back instead, and people does not grow.
        const auto [at, isNew] = first.Emplace(rows[i].idNumber, static_cast<std::uint32_t>(people.size()));
        personOf[i] = at;
        if (isNew) {
            // Only the Person part of the row is copied: its amounts stay in rows.
            people.push_back(rows[i]);
            continue;
        }
        // The later row is the one reported, and the message names the first row. The two tests
        // are separate, so a row that differs in both name and type is reported for both.
        const Person& p = people[at];
        if (p.name != rows[i].name)
            bad.push_back(
                BadRow{rows[i].row, "姓名", "与第" + std::to_string(p.row) + "行同一证件号码的姓名不同"});
        if (p.idType != rows[i].idType)
            bad.push_back(BadRow{rows[i].row, "证件类型",
                                 "与第" + std::to_string(p.row) + "行同一证件号码的证件类型不同"});
    }
    return people;
}

// A person's bonus of another month of the year: a year-end bonus is taxed on its own once a year
// (SecondBonuses).
void RefuseSecondBonus(Connection* db, const fs::path& path, std::int64_t company, YearMonth month,
                       const std::vector<BonusRow>& rows, const std::vector<std::size_t>& personOf,
                       const std::vector<std::int64_t>& ids, std::vector<BadRow>& bad)
{
    // Where each person already has a bonus in this year. The month being imported is left out of
    // the query: otherwise, when a sheet is replaced, its own stored rows would count as an
    // earlier bonus.
    std::unordered_map<std::int64_t, YearMonth> monthOf;
    Statement earlier(db,
                      "SELECT person, month FROM bonus_rows WHERE company = ? AND month BETWEEN ? AND ? "
                      "AND month <> ?",
                      path);
    earlier.Bind(1, company)
        .Bind(2, IncomeMonthKey({month.year, 1}))
        .Bind(3, IncomeMonthKey({month.year, 12}));
    earlier.Bind(4, IncomeMonthKey(month));
    // emplace keeps the first month found for a person and ignores further ones: one is enough to
    // refuse the row.
    while (earlier.Step())
        monthOf.emplace(earlier.Int(0), IncomeMonthOfKey(earlier.Int(1)));
    std::vector<BadRow> second =
        SecondBonuses(month, kBonusColumns[kBonus].heading, rows, personOf, ids, monthOf);
    bad.insert(bad.end(), second.begin(), second.end());
}

// The statement that writes a row of the sheet, and its binding.
std::string InsertRowSql(std::string_view table, std::string_view extra,
                         std::span<const AmountColumn> amounts)
{
    // Columns and placeholders grow in step, and their order is the one ImportIncome binds in:
    // five fixed columns, then extra if there is one, then the amounts. So the amounts start at
    // parameter 6 for a bonus sheet, and at 7 for a labour sheet, whose kind takes 6. Table and
    // column names are put into the text because they cannot be bound; the sheet's values are
    // bound.
    std::string sql = "INSERT INTO " + std::string(table) + "(company, month, line, person, employee_number";
    std::string values = "?, ?, ?, ?, ?";
    if (!extra.empty()) {
        sql += ", " + std::string(extra);
        values += ", ?";
    }
    for (const AmountColumn& c : amounts) {
        sql += ", " + std::string(c.key);
        values += ", ?";
    }
    return sql + ") VALUES(" + values + ")";
}

} // namespace

ImportResult Ledger::ImportSheet(SheetKind kind, YearMonth month, const fs::path& sheet,
                                 const ImportOptions& options)
{
    if (kind == SheetKind::kWages)
        return ImportMonth(month, sheet, options);
    if (IsLumpSheet(kind))
        return ImportLump(kind, month, sheet, options);
    // Whatever is neither wages nor a lump sheet ends up here, and ImportIncome treats every kind
    // but kBonus as labour. A new kind therefore needs its own branch above.
    return ImportIncome(kind, month, sheet, options);
}

ImportResult Ledger::ImportIncome(SheetKind kind, YearMonth month, const fs::path& sheetPath,
                                  const ImportOptions& options)
{
    codec::CheckMonth(month);
    const bool bonus = kind == SheetKind::kBonus;
    if (const std::optional<std::string> problem = bonus ? BonusMonthProblem(month) : std::nullopt)
        return Refused(*problem);
    ParsedSheet<BonusRow> bonusRows;
    ParsedSheet<LabourRow> labourRows;
    std::string sha256;
    // Only the structure that fits the kind is filled and the other stays empty, so each later use
    // of the rows has to choose by bonus again.
    std::optional<ImportResult> refused = bonus
        ? ReadWhole(sheetPath, &ParseBonusSheet, bonusRows, sha256, kBonusColumns, &BonusRow::amounts)
        : ReadWhole(sheetPath, &ParseLabourSheet, labourRows, sha256, kLabourColumns, &LabourRow::amounts);
    if (refused)
        return std::move(*refused);

    Transaction tx(db_, path_);
    // Locks the employer before looking for an existing sheet or an earlier bonus, so another
    // clerk's import for the same employer cannot come between these checks and the writing.
    const std::int64_t company = CompanyToWrite();
    ImportResult result;
    result.warnings = std::move(bonus ? bonusRows.warnings : labourRows.warnings);
    const std::string_view table = IncomeSheetName(kind);
    const bool replacing = HasSheet(month, kind);
    if (replacing && !options.replace) {
        result.status = ImportStatus::kAlreadyThere;
        result.message = Described(path_) + " 已有 " + YearMonthText(month) + " 月的" + std::string(table);
        return result;
    }
    std::vector<BadRow> bad = std::move(bonus ? bonusRows.bad : labourRows.bad);
    std::vector<std::size_t> personOf;
    std::vector<Person> people =
        bonus ? PeopleOf(bonusRows.rows, personOf, bad) : PeopleOf(labourRows.rows, personOf, bad);
    // Matches each person once, however many rows they have. ids runs parallel to people, not to
    // the rows, so the person of row i is ids[personOf[i]].
    std::vector<std::int64_t> ids = import::PeopleOf(db_, path_, company, people, bad);
    // Needs the ledger's ids, so it can only follow the matching, and it must come before the test
    // of bad, to which it adds.
    if (bonus)
        RefuseSecondBonus(db_, path_, company, month, bonusRows.rows, personOf, ids, bad);
    if (!bad.empty())
        return RefusedRows(std::move(result), std::move(bad));

    const std::string_view rowsTable = bonus ? "bonus_rows" : "labour_rows";
    const std::string stored(IncomeSheetKey(kind));
    // Runs without asking whether a sheet is there: for a first import it deletes nothing. All the
    // refusals are behind by now, and a cancelled import does not commit, so the old sheet is lost
    // only to a finished new one.
    Statement dropRows(db_, "DELETE FROM " + std::string(rowsTable) + " WHERE company = ? AND month = ?",
                       path_);
    dropRows.Bind(1, company).Bind(2, IncomeMonthKey(month)).Run();
    Statement dropSheet(db_, "DELETE FROM income_sheets WHERE company = ? AND month = ? AND kind = ?", path_);
    dropSheet.Bind(1, company).Bind(2, IncomeMonthKey(month)).Bind(3, stored).Run();
    AddNewPeople(db_, path_, company, people, ids);
    Statement insert(db_,
                     bonus ? InsertRowSql(rowsTable, "", kBonusColumns)
                           : InsertRowSql(rowsTable, "kind", kLabourColumns),
                     path_);
    const std::size_t total = bonus ? bonusRows.rows.size() : labourRows.rows.size();
    for (std::size_t i = 0; i < total; ++i) {
        if (!GoOn(options, i, total)) {
            result.status = ImportStatus::kCancelled;
            return result;
        }
        // The cast gives both branches the type const Person&, so row refers to the sheet's own
        // row and is not a copy.
        const Person& row = bonus ? static_cast<const Person&>(bonusRows.rows[i]) : labourRows.rows[i];
        // The line is the row's index from 0 among the rows read, not its row number in the file.
        insert.Bind(1, company).Bind(2, IncomeMonthKey(month)).Bind(3, static_cast<std::int64_t>(i));
        insert.Bind(4, ids[personOf[i]]).Bind(5, row.employeeNumber);
        // The first five parameters are bound above. From here p follows the columns of
        // InsertRowSql: for labour the kind comes first, then the amounts in the order of their
        // column table.
        int p = 6;
        if (bonus) {
            for (const Cents amount : bonusRows.rows[i].amounts)
                insert.Bind(p++, amount);
        } else {
            insert.Bind(p++, labourRows.rows[i].kind);
            for (const Cents amount : labourRows.rows[i].amounts)
                insert.Bind(p++, amount);
        }
        insert.Run();
    }
    // This method does not commit by itself: tx is handed over with the sheet's details, and
    // result is returned as this call leaves it.
    EndIncomeSheet(db_, path_, tx, company, month, stored, replacing, sheetPath, sha256, total, options,
                   result);
    return result;
}

} // namespace ledger
