#pragma once
// How the bonus and labour sheets sit in the ledger file (the tables of schema version 3), and the
// one-off incomes' (lump_rows, version 8, a row's kind by the sheet's key): a
// month is YYYYMM beside its employer's column, and a sheet's kind is stored by name. Stored
// values: never changed. Only the ledger's own files include it.
#include <cstdint>
#include <string_view>

#include "payroll/Import.h" // SheetKind
#include "payroll/YearMonth.h"

namespace ledger {

inline std::int64_t IncomeMonthKey(YearMonth m) { return m.year * 100 + m.month; }
inline YearMonth IncomeMonthOfKey(std::int64_t key)
{
    return {static_cast<int>(key / 100), static_cast<int>(key % 100)};
}

// income_sheets.kind, and the record's actions ("import-bonus", "replace-labour").
inline std::string_view IncomeSheetKey(SheetKind kind)
{
    switch (kind) {
    case SheetKind::kBonus:
        return "bonus";
    case SheetKind::kSeverance:
        return "severance";
    case SheetKind::kEarlyRetirement:
        return "early-retirement";
    case SheetKind::kEquity:
        return "equity";
    default:
        return "labour";
    }
}

// The sheet as a message names it.
inline std::string_view IncomeSheetName(SheetKind kind)
{
    switch (kind) {
    case SheetKind::kBonus:
        return "全年一次性奖金收入表";
    case SheetKind::kSeverance:
        return "解除劳动关系一次性补偿收入表";
    case SheetKind::kEarlyRetirement:
        return "提前退休一次性补贴表";
    case SheetKind::kEquity:
        return "上市公司股权激励收入表";
    default:
        return "劳务报酬所得表";
    }
}

} // namespace ledger
