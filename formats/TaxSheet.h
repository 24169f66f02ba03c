#pragma once
// The tax client's import sheet of 正常工资薪金所得, written from a month's stored rows: the
// headings of its current template in its order, so the sheet goes into the client as it is, and
// the ledger's own import reads it back to the same month.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/TableText.h"
#include "formats/PaySheet.h"

namespace ledger {

extern const std::array<std::string_view, 30> kTaxSheetHeadings;

// The heading row and a row per person: money with two decimals, text as it is stored. `notes`
// are the rows' 备注 in their order (Ledger::MonthNotes); a row past its end has none.
TableCells TaxSheetCells(const std::vector<PayRow>& rows, const std::vector<std::string>& notes = {});

// ".csv" (UTF-8 with a byte-order mark) or ".xlsx" (case ignored), by the file's extension.
// Throws std::runtime_error, in Chinese, for another extension or a failed write.
void WriteTaxSheet(const std::vector<PayRow>& rows, const std::filesystem::path& path,
                   const std::vector<std::string>& notes = {});

} // namespace ledger
