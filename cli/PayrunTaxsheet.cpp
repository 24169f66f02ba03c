// talvex-calc payrun taxsheet: a month of the ledger as the tax client's 正常工资薪金所得 sheet.
#include <optional>
#include <string>

#include "cli/LedgerOptions.h"
#include "cli/Output.h"
#include "cli/PayrunOut.h"
#include "ledger/TaxSheetOut.h"

namespace cli {

// Writes a month of the ledger as the tax client's sheet, in the file given with --output. The
// options, the month and the file name are checked before the ledger is opened, so a wrong command
// line is refused whether or not a ledger is there.
int PayrunTaxsheet(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"taxsheet takes no sheet"};
    for (const char* name : {"replace", "format"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with taxsheet"};
    const ledger::YearMonth month = LedgerMonth(options);
    const std::optional<std::string> output = options.Value("output");
    if (!output)
        throw UsageError{"taxsheet writes a file: give it with --output FILE.xlsx or FILE.csv"};
    if (!ledger::IsTaxSheetFile(*output))
        throw UsageError{"--output '" + Quoted(*output) + "': the tax sheet is written as .xlsx or .csv"};
    std::optional<ledger::Ledger> book = OpenExisting(options, "payrun");
    if (!book)
        return kExitFailed;
    // The count is of people with a setting the sheet has no column for. The sheet is complete
    // without it, so this warns and still returns kExitOk.
    const std::size_t flagged = ledger::WriteMonthTaxSheet(*book, month, *output, OutputShown(*output));
    if (flagged > 0)
        Complain("payrun",
                 "warning: " + std::to_string(flagged) +
                     " 人有“适用6万元减除”或“本年首次取得工资”，申报表没有这两列，"
                     "请在个税扣缴客户端的人员信息中设置");
    return kExitOk;
}

} // namespace cli
