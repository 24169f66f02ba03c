// talvex-calc payrun slips: a stored month's payslips as a PDF to cut apart or XLSX strips.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/LedgerOptions.h"
#include "cli/Output.h"
#include "cli/PayrunOut.h"
#include "ledger/MonthSlips.h"

namespace cli {

// Writes a stored month's payslips to the file given with --output. Options that do not fit and a
// missing --output are refused as UsageError before the ledger is opened. SaveMonthSlips then does
// the drawing and hands back the names it could not draw, which become one warning on standard
// error.
int PayrunSlips(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"slips takes no sheet"};
    for (const char* name : {"replace", "format"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with slips"};
    const ledger::YearMonth month = LedgerMonth(options);
    const std::optional<std::string> output = options.Value("output");
    if (!output)
        throw UsageError{"slips writes a file: give it with --output FILE.pdf or FILE.xlsx"};
    std::optional<ledger::Ledger> book = OpenExisting(options, "payrun");
    if (!book)
        return kExitFailed;
    // The file is already written when this returns, so undrawn names are a warning and the exit
    // code stays kExitOk.
    const std::vector<std::string> undrawn =
        ledger::SaveMonthSlips(*book, month, *output, OutputShown(*output));
    if (!undrawn.empty()) {
        std::string names;
        for (const std::string& name : undrawn)
            names += (names.empty() ? "" : "、") + Quoted(name);
        Complain("payrun",
                 "warning: " + std::to_string(undrawn.size()) +
                     " 人的姓名有字体中没有的字，PDF 工资条上显示为空框（可安装 fonts-hanazono）：" + names);
    }
    return kExitOk;
}

} // namespace cli
