// A month's sheet as it was imported, and when each person was first paid: what comparing the
// ledger with the tax client's own records needs beside the computed report.
#include "ledger/Ledger.h"
#include "store/PayRows.h"
#include "store/RowCodec.h"
#include "store/Sql.h" // Described

namespace ledger {

std::vector<PayRow> Ledger::MonthSheet(YearMonth month) const
{
    codec::CheckMonth(month);
    return store::PayRows(db_, path_).Sheet(CompanyId(), month);
}

std::vector<PayRow> Ledger::MonthRows(YearMonth month) const
{
    codec::CheckMonth(month);
    if (!HasSheet(month, SheetKind::kWages))
        throw LedgerError(sql::Described(path_) + " 没有 " + YearMonthText(month) + " 月的数据");
    return MonthSheet(month);
}

std::map<std::string, YearMonth, std::less<>> Ledger::FirstMonthsPaid() const
{
    return store::PayRows(db_, path_).FirstMonths(CompanyId());
}

} // namespace ledger
