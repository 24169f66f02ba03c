#pragma once
// Reading the one-off incomes' sheets (a severance, an early retirement's lump sum, a listed
// company's equity; their rows and tax: payroll/LumpRows.h), like the bonus sheet
// (IncomeSheets.h): columns by heading, every cell checked, every bad one listed.
#include <array>

#include "formats/PaySheet.h"
#include "payroll/LumpRows.h"

namespace ledger {

// Throws SheetError when no row holds both 姓名 and 证件号码, or a required column is missing.
// A person stands once on a sheet. 免税收入 is a severance's only, and never above 收入;
// 分摊年度数 an early retirement's only, and there required: a whole number 1..kMostLumpYears.
ParsedSheet<LumpRow> ParseLumpSheet(const Sheet& sheet, SheetKind kind);
ParsedSheet<LumpRow> ParseSeveranceSheet(const Sheet& sheet);
ParsedSheet<LumpRow> ParseEarlyRetirementSheet(const Sheet& sheet);
ParsedSheet<LumpRow> ParseEquitySheet(const Sheet& sheet);

} // namespace ledger
