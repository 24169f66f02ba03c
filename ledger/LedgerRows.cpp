// A month's stored rows as the sheet they came from: who, and every amount as imported.
#include "ledger/Ledger.h"
#include "ledger/RowCodec.h"
#include "ledger/Sqlite.h"

namespace ledger {

using namespace codec;
using namespace sql;

std::vector<PayRow> Ledger::MonthRows(YearMonth month) const
{
    CheckMonth(month);
    if (!HasMonth(month))
        throw LedgerError(Described(path_) + " 没有 " + YearMonthText(month) + " 月的数据");
    const std::int64_t company = CompanyId();
    Statement rows(
        db_,
        "SELECT r.flags, r.amounts, r.employee_number, p.id_type, p.id_number, p.name "
        "FROM pay_rows r JOIN people p ON p.id = r.person WHERE r.id BETWEEN ? AND ? ORDER BY r.id",
        path_);
    rows.Bind(1, FirstRowKey(company, month)).Bind(2, LastRowKey(company, month));
    std::vector<PayRow> out;
    while (rows.Step()) {
        PayRow& row = out.emplace_back();
        row.row = static_cast<int>(out.size());
        row.lowIncome = (rows.Int(0) & kLowIncomeFlag) != 0;
        row.firstWages = (rows.Int(0) & kFirstWagesFlag) != 0;
        if (!UnpackAmounts(rows.Blob(1), row.amounts))
            throw LedgerError(Described(path_) + " 已损坏（有一行的金额无法读取）");
        row.employeeNumber = rows.Text(2);
        row.idType = rows.Text(3);
        row.idNumber = rows.Text(4);
        row.name = rows.Text(5);
    }
    return out;
}

} // namespace ledger
