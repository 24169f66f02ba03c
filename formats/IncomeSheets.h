#pragma once
// The two sheets a month files beside its wages: the tax client's 全年一次性奖金收入 sheet (a
// year-end bonus taxed on its own by the monthly table) and its 劳务报酬所得 sheet (labour paid
// per payment, not by the cumulative method). Read like the pay sheet (PaySheet.h): columns by
// heading, every cell checked, every bad one listed (their rows and tax: payroll/IncomeRows.h).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/ComprehensiveIncome.h"
#include "formats/PaySheet.h"
#include "payroll/IncomeRows.h"

namespace ledger {

// Throws SheetError when no row holds both 姓名 and 证件号码, or a required column is missing. A
// person stands once on a bonus sheet; on a labour sheet as often as they were paid.
ParsedSheet<BonusRow> ParseBonusSheet(const Sheet& sheet);
ParsedSheet<LabourRow> ParseLabourSheet(const Sheet& sheet);

} // namespace ledger
