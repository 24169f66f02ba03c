// The bonus and labour sheets' rows, read back.
#include "store/IncomeRows.h"

#include "store/IncomeTables.h"
#include "store/Sql.h"

namespace ledger::store {

namespace fs = std::filesystem;
using namespace sql;

namespace {

// Builds the one query shape that the bonus, labour and lump reads share. Columns 0 to 5 are fixed
// (id type, id number, name, employee number, month, person), so whatever `columns` adds starts at
// 6 and must bring its own leading comma. Table, columns and order are pasted in as SQL text, so
// they must come from code; the filter's values go through the placeholders.
std::string RowsSql(std::string_view table, std::string_view columns, const IncomeFilter& filter,
                    std::string_view order = "r.month, r.line")
{
    return "SELECT p.id_type, p.id_number, p.name, r.employee_number, r.month, r.person" +
        std::string(columns) + " FROM " + std::string(table) +
        " r JOIN people p ON p.id = r.person WHERE r.company = ? AND r.month BETWEEN ? AND ?" +
        (filter.person != 0 ? " AND r.person = ?" : "") + " ORDER BY " + std::string(order);
}

// Each name gets a comma before it, so the list can follow other columns directly. It keeps the
// array's order, which is how AmountsOf later matches values to amounts by position alone.
template <std::size_t N> std::string AmountList(const std::array<AmountColumn, N>& amounts)
{
    std::string list;
    for (const AmountColumn& c : amounts)
        list += ", r." + std::string(c.key);
    return list;
}

// Must test `person` just as RowsSql does, since the fourth placeholder exists only when it is not
// 0. Months compare as numbers and both ends count: 2024-12 to 2025-01 becomes BETWEEN 202412 AND
// 202501.
void BindFilter(Statement& rows, const IncomeFilter& filter)
{
    rows.Bind(1, filter.company).Bind(2, IncomeMonthKey(filter.from)).Bind(3, IncomeMonthKey(filter.to));
    if (filter.person != 0)
        rows.Bind(4, filter.person);
}

void ReadPerson(const Statement& row, IncomePerson& out)
{
    out.idType = row.Text(0);
    out.idNumber = row.Text(1);
    out.name = row.Text(2);
    out.employeeNumber = row.Text(3);
}

// Amounts from column `first` on, as the import kept them within range.
template <std::size_t N> std::array<Cents, N> AmountsOf(const Statement& row, int first, const fs::path& path)
{
    std::array<Cents, N> amounts{};
    for (std::size_t a = 0; a < N; ++a) {
        amounts[a] = row.Int(first + static_cast<int>(a));
        // One amount below zero or above the limit fails the whole read, so no total is made from
        // part of the rows.
        if (amounts[a] < 0 || amounts[a] > iit::kMaxMoney)
            throw LedgerError(Described(path) + " 已损坏（有一行的金额无法读取）");
    }
    return amounts;
}

} // namespace

bool IncomeRows::Has(std::int64_t company, YearMonth month, SheetKind kind) const
{
    Statement has(db_, "SELECT 1 FROM income_sheets WHERE company = ? AND month = ? AND kind = ?", path_);
    // The kind is matched by its stored name; a kind that IncomeSheetKey has no case for is looked
    // up as "labour".
    return has.Bind(1, company).Bind(2, IncomeMonthKey(month)).Bind(3, IncomeSheetKey(kind)).Step();
}

std::vector<YearMonth> IncomeRows::Months(std::int64_t company) const
{
    // A month with several sheets has a row for each kind, and DISTINCT gives it once.
    Statement all(db_, "SELECT DISTINCT month FROM income_sheets WHERE company = ? ORDER BY month", path_);
    all.Bind(1, company);
    std::vector<YearMonth> months;
    while (all.Step())
        months.push_back(IncomeMonthOfKey(all.Int(0)));
    return months;
}

std::vector<StoredBonus> IncomeRows::Bonus(const IncomeFilter& filter) const
{
    Statement rows(db_, RowsSql("bonus_rows", AmountList(kBonusColumns), filter), path_);
    BindFilter(rows, filter);
    std::vector<StoredBonus> out;
    while (rows.Step()) {
        StoredBonus& row = out.emplace_back();
        ReadPerson(rows, row);
        row.month = IncomeMonthOfKey(rows.Int(4));
        // No extra columns here, so the amounts start right after the six fixed ones.
        row.amounts = AmountsOf<kBonusAmountCount>(rows, 6, path_);
    }
    return out;
}

std::vector<StoredLabour> IncomeRows::Labour(const IncomeFilter& filter) const
{
    // The kind takes column 6, which moves the amounts to 7.
    Statement rows(db_, RowsSql("labour_rows", ", r.kind" + AmountList(kLabourColumns), filter), path_);
    BindFilter(rows, filter);
    std::vector<StoredLabour> out;
    while (rows.Step()) {
        StoredLabour& row = out.emplace_back();
        ReadPerson(rows, row);
        row.month = IncomeMonthOfKey(rows.Int(4));
        row.person = rows.Int(5);
        row.kind = rows.Text(6);
        row.amounts = AmountsOf<kLabourAmountCount>(rows, 7, path_);
    }
    return out;
}

std::vector<StoredLump> IncomeRows::Lumps(const IncomeFilter& filter) const
{
    // The kinds in the report's order.
    const std::string order = "r.month, CASE r.kind WHEN 'severance' THEN 0 WHEN 'early-retirement' THEN 1 "
                              "ELSE 2 END, r.line";
    // Kind and years take columns 6 and 7, so the amounts start at 8. Changing this list means
    // changing the indexes read below.
    Statement rows(db_, RowsSql("lump_rows", ", r.kind, r.years" + AmountList(kLumpColumns), filter, order),
                   path_);
    BindFilter(rows, filter);
    std::vector<StoredLump> out;
    while (rows.Step()) {
        StoredLump& row = out.emplace_back();
        ReadPerson(rows, row);
        row.month = IncomeMonthOfKey(rows.Int(4));
        row.person = rows.Int(5);
        const std::string_view kind = rows.Text(6);
        const std::int64_t years = rows.Int(7);
        std::optional<SheetKind> known;
        // Only these three names are accepted; any other text leaves `known` empty.
        for (const SheetKind k : {SheetKind::kSeverance, SheetKind::kEarlyRetirement, SheetKind::kEquity})
            if (kind == IncomeSheetKey(k))
                known = k;
        // `known` is tested first, so it is never read while empty. Zero years passes for
        // severance or equity, but an early retirement needs at least 1.
        if (!known || years < 0 || years > kMostLumpYears ||
            (*known == SheetKind::kEarlyRetirement && years < 1))
            throw LedgerError(Described(path_) + " 已损坏（有一行一次性收入无法读取）");
        row.kind = *known;
        row.years = static_cast<int>(years);
        row.amounts = AmountsOf<kLumpAmountCount>(rows, 8, path_);
    }
    return out;
}

} // namespace ledger::store
