// talvex-calc capitals: amounts in figures to capital-numeral money texts, one a line.
#include <string>
#include <string_view>

#include "cli/Command.h"
#include "cli/LineResults.h"
#include "cli/Output.h"
#include "core/CalcField.h"
#include "core/Capitals.h"
#include "core/NumberFormat.h"
#include "core/Text.h"

namespace {

using namespace cli;

std::string Usage()
{
    return "Usage: talvex-calc capitals [--cheque] [options] [AMOUNT...]\n"
           "Prints the money text in capital numerals of each AMOUNT, one a line; with no AMOUNT,\n"
           "reads one amount a line from standard input. An amount has at most " +
        std::to_string(kAmountField.integerDigits) + " integer digits\nand " +
        std::to_string(kAmountField.decimals) +
        " decimals, may group its digits by three with \",\" and carry a leading \"-\";\n"
        "0 prints an empty line (人民币零元整 with --cheque).\n"
        "An amount that cannot be taken is reported on standard error with its line number and\n"
        "gives an empty line (an empty row in csv, null in json), so every result stays level\n"
        "with its amount.\n"
        "  --cheque            the form bank bills use: 人民币 in front, 元, and 整 when no 分\n"
        "                      follows (1000.50 gives 人民币壹仟元伍角整)\n"
        "  csv: a header row \"amount,text\", then a row per amount: the amount as read (no\n"
        "  separators) and its text. json: {\"lines\": [{\"amount\": \"1234.50\", \"text\": \"…\"},\n"
        "  null, …]}, one element per amount, null for one that cannot be taken.\n";
}

int Convert(const Options& options, Format format)
{
    const bool cheque = options.Has("cheque");
    LineResults results(format, {"amount", "text"}, 1);
    const bool all = ForEachInputLine(options, [&](std::string_view line, long number) {
        const std::string_view text = TrimBlanks(line);
        TTypedNumber amount;
        const TNumberFit fit = ReadTypedNumber(text, kAmountField, amount);
        if (fit != TNumberFit::kOk) {
            Complain({},
                     "line " + std::to_string(number) + ": " + NumberFitText(fit, kAmountField) + ": " +
                         Quoted(text));
            results.AddFailed();
            return false;
        }
        results.Add({FormatNumberAscii(amount.value, false, kAmountField.decimals),
                     ToUtf8(cheque ? MoneyToBillCapitals(amount.value) : MoneyToCapitals(amount.value))});
        return true;
    });
    results.Finish();
    return all ? kExitOk : kExitFailed;
}

const bool registered = RegisterCommand({
    .name = "capitals",
    .summary = "amounts in figures to money texts in capital numerals (大写金额)",
    .usage = Usage(),
    .flags = {"cheque"},
    .arguments = true,
    .run = &Convert,
});

} // namespace
