#pragma once
// The month's payroll vouchers written for the books: a sheet of a line per row in the layout's
// columns (text, CSV or XLSX), or JSON.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/YearMonth.h"
#include "formats/money/MoneyLayout.h"
#include "payroll/Vouchers.h"

namespace payrun {

// The headings (where the layout has them), then a row per voucher line in the layout's columns:
// money with two decimals, no grouping, 0.00 (or empty where the layout says) on the side a line
// does not use.
TableCells VoucherCells(const std::vector<Voucher>& vouchers, const MoneyLayout& layout);
// {"month", "company", "vouchers": [{"number", "date", "summary", "lines": [{"account_code",
// "account_name", "department", "debit", "credit"}]}]}; the date YYYY-MM-DD, money as text with
// two decimals, 0.00 on the side a line does not use.
std::string VoucherJson(const std::vector<Voucher>& vouchers, ledger::YearMonth month,
                        std::string_view company);
// Text, CSV or JSON as the file's bytes (kXlsx gives the text).
std::string VoucherString(const std::vector<Voucher>& vouchers, ledger::YearMonth month,
                          std::string_view company, const MoneyLayout& layout, MoneyFileFormat format);
// Writes them to `path` whole or not at all (ReplaceFile). Throws std::runtime_error, in Chinese.
void WriteVouchers(const std::vector<Voucher>& vouchers, ledger::YearMonth month, std::string_view company,
                   const MoneyLayout& layout, MoneyFileFormat format, const std::filesystem::path& path);

} // namespace payrun
