// talvex-calc capitals: amounts in figures to capital-numeral money texts, one a line.
#include <string>
#include <string_view>

#include "cli/Command.h"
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

class Converter {
public:
    Converter(Format format, bool cheque) : FFormat(format), FCheque(cheque)
    {
        if (FFormat == Format::kCsv)
            Write("amount,text\n");
        if (FFormat == Format::kJson)
            Write("{\"lines\": [");
    }

    // Converts one amount, or reports it; false when it cannot be taken.
    bool Line(std::string_view text, long lineNumber)
    {
        TTypedNumber amount;
        const TNumberFit fit = ReadTypedNumber(text, kAmountField, amount);
        if (fit != TNumberFit::kOk) {
            Complain({},
                     "line " + std::to_string(lineNumber) + ": " + NumberFitText(fit, kAmountField) + ": " +
                         Quoted(text));
        }
        std::string out;
        if (FFormat == Format::kJson && FCount++ > 0)
            out += ", ";
        if (fit == TNumberFit::kOk) {
            const std::string words =
                ToUtf8(FCheque ? MoneyToBillCapitals(amount.value) : MoneyToCapitals(amount.value));
            const std::string figures = FormatNumberAscii(amount.value, false, kAmountField.decimals);
            switch (FFormat) {
            case Format::kText:
                out += words + "\n";
                break;
            case Format::kCsv:
                out += figures + "," + CsvCell(words) + "\n";
                break;
            case Format::kJson:
                out += "{\"amount\": " + JsonString(figures) + ", \"text\": " + JsonString(words) + "}";
                break;
            }
        } else {
            out += FFormat == Format::kText ? "\n" : FFormat == Format::kCsv ? ",\n" : "null";
        }
        Write(out);
        return fit == TNumberFit::kOk;
    }

    void Finish()
    {
        if (FFormat == Format::kJson)
            Write("]}\n");
    }

private:
    Format FFormat;
    bool FCheque;
    long FCount = 0;
};

int Convert(const Options& options, Format format)
{
    Converter convert(format, options.Has("cheque"));
    const int status =
        ForEachInput(options, [&](std::string_view text, long number) { return convert.Line(text, number); });
    convert.Finish();
    return status;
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
