// The month's tax sheet: the guard, the month's rows and notes, the template's writer.
#include "ledger/TaxSheetOut.h"

#include <algorithm>

#include "core/Text.h"
#include "formats/TaxSheet.h"
#include "ledger/OwnFile.h"

namespace ledger {

bool IsTaxSheetFile(const std::filesystem::path& path)
{
    const std::string extension = path.extension().string();
    return EqualsAsciiNoCase(extension, ".xlsx") || EqualsAsciiNoCase(extension, ".csv");
}

std::size_t WriteMonthTaxSheet(const Ledger& book, YearMonth month, const std::filesystem::path& path,
                               std::string_view shown)
{
    RefuseOwnFile(&book, path, shown, "申报表");
    const std::vector<PayRow> rows = book.MonthRows(month);
    WriteTaxSheet(rows, path, book.MonthNotes(month));
    // The template has no column for these: the tax client keeps them with the person.
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const PayRow& r) { return r.lowIncome || r.firstWages; }));
}

} // namespace ledger
