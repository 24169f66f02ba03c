#pragma once
// The bank's salary file (代发工资) written: a row per person paid in the layout's columns and the
// total where the layout puts it (text or fixed-width text, CSV, XLSX), or JSON.
#include <filesystem>
#include <string>

#include "core/YearMonth.h"
#include "formats/money/MoneyLayout.h"
#include "payroll/BankRows.h"

namespace payrun {

// The total line first or last as the layout says (its label in the first column, the count in a
// "number" column that is not the first, the total in the "amount" columns), the headings
// (where the layout has them), the rows; amounts with two decimals and no grouping.
TableCells BankCells(const BankList& list, ledger::YearMonth month, const MoneyLayout& layout);
// {"month", "count", "total", "rows": [{"account", "name", "amount"}]}; money as text.
std::string BankJson(const BankList& list, ledger::YearMonth month);
// Text, CSV or JSON as the file's bytes (kXlsx gives the text). Throws std::invalid_argument
// listing the problems when the list has any.
std::string BankString(const BankList& list, ledger::YearMonth month, const MoneyLayout& layout,
                       MoneyFileFormat format);
// Writes it to `path` whole or not at all (ReplaceFile); XLSX amounts as text cells, which a bank
// reads exactly as written. Throws std::invalid_argument for a list with problems, else
// std::runtime_error, in Chinese.
void WriteBankFile(const BankList& list, ledger::YearMonth month, const MoneyLayout& layout,
                   MoneyFileFormat format, const std::filesystem::path& path);

} // namespace payrun
