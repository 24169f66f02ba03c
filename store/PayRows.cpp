// The months' wage rows, read back.
#include "store/PayRows.h"

#include "store/RowCodec.h"
#include "store/Sql.h"

namespace ledger::store {

using namespace codec;
using namespace sql;

bool PayRows::Has(std::int64_t company, YearMonth month) const
{
    // The months table alone decides: a month listed there counts even if it has no pay rows.
    Statement has(db_, "SELECT 1 FROM months WHERE month = ?", path_);
    return has.Bind(1, MonthKey(company, month)).Step();
}

std::vector<YearMonth> PayRows::Months(std::int64_t company) const
{
    std::vector<YearMonth> months;
    Statement all(db_, "SELECT month FROM months WHERE month BETWEEN ? AND ? ORDER BY month", path_);
    // BETWEEN includes both ends, hence the - 1: employer 2's keys run from 2000000 to 2999999,
    // and 3000000 is already employer 3's.
    all.Bind(1, company * kMonthsPerCompany).Bind(2, (company + 1) * kMonthsPerCompany - 1);
    while (all.Step())
        months.push_back(MonthOfKey(all.Int(0)));
    return months;
}

std::vector<PayRow> PayRows::Sheet(std::int64_t company, YearMonth month) const
{
    Statement rows(
        db_,
        "SELECT r.employee_number, r.flags, r.amounts, p.id_type, p.id_number, p.name "
        "FROM pay_rows r JOIN people p ON p.id = r.person WHERE r.id BETWEEN ? AND ? ORDER BY r.id",
        path_);
    // Both bounds come from the month's key, so the rows are one range of the primary key, and
    // ordering by it gives the sheet's order.
    rows.Bind(1, FirstRowKey(company, month)).Bind(2, LastRowKey(company, month));
    std::vector<PayRow> sheet;
    while (rows.Step()) {
        PayRow& row = sheet.emplace_back();
        // Counted after the row is added, so the first is 1; it is the place among the rows read,
        // not taken from the key.
        row.row = static_cast<int>(sheet.size());
        row.employeeNumber = rows.Text(0);
        row.lowIncome = (rows.Int(1) & kLowIncomeFlag) != 0;
        row.firstWages = (rows.Int(1) & kFirstWagesFlag) != 0;
        // A blob cut short, with bytes left over or with an amount above the limit fails the whole
        // sheet, so no partial month is returned.
        if (!UnpackAmounts(rows.Blob(2), row.amounts))
            throw LedgerError(Described(path_) + " 已损坏（有一行的金额无法读取）");
        row.idType = rows.Text(3);
        row.idNumber = rows.Text(4);
        row.name = rows.Text(5);
    }
    return sheet;
}

std::map<std::string, YearMonth, std::less<>> PayRows::FirstMonths(std::int64_t company) const
{
    // A row's key starts with its month's (RowCodec.h): the smallest key is the first month.
    Statement first(db_,
                    "SELECT p.id_number, min(r.id) FROM pay_rows r JOIN people p ON p.id = r.person "
                    "WHERE r.id BETWEEN ? AND ? GROUP BY p.id_number",
                    path_);
    first.Bind(1, company * kMonthsPerCompany * kRowsPerMonth)
        .Bind(2, (company + 1) * kMonthsPerCompany * kRowsPerMonth - 1);
    std::map<std::string, YearMonth, std::less<>> months;
    // The division drops the place in the sheet: 22024030000005 gives 2202403, which MonthOfKey
    // reads as March 2024 of employer 2.
    while (first.Step())
        months.emplace(std::string(first.Text(0)), MonthOfKey(first.Int(1) / kRowsPerMonth));
    return months;
}

} // namespace ledger::store
