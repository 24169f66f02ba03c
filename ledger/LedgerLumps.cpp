// Reading a month's one-off incomes back, with their taxes: an equity grant's with the person's
// earlier equity of the year at this employer (their rule adds them).
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "ledger/Ledger.h"
#include "store/IncomeRows.h"

namespace ledger {

std::vector<LumpLine> Ledger::ReadLumps(YearMonth from, YearMonth to, std::int64_t person) const
{
    std::vector<LumpLine> out;
    std::unordered_map<std::int64_t, Cents> equityOf; // the year's so far, by person
    const store::IncomeFilter filter{CompanyId(), {from.year, 1}, to, person};
    for (store::StoredLump& row : store::IncomeRows(db_, path_).Lumps(filter)) {
        Cents& earlier = equityOf[row.person];
        const Cents before = earlier;
        if (row.kind == SheetKind::kEquity)
            earlier = std::min(earlier + row.amounts[kLumpIncome], iit::kMaxMoney);
        if (row.month < from)
            continue;
        LumpLine& line = out.emplace_back();
        line.month = row.month;
        line.kind = row.kind;
        line.figures = LumpTaxOf(row.kind, row.amounts, row.years, before);
        static_cast<IncomePerson&>(line) = std::move(row);
    }
    return out;
}

std::vector<LumpLine> Ledger::MonthLumps(YearMonth month) const { return ReadLumps(month, month, 0); }

} // namespace ledger
