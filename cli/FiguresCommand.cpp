// talvex-calc figures: money texts in capital numerals back to the amount in figures, for
// checking a cheque or an invoice.
#include <string>
#include <string_view>

#include "cli/Command.h"
#include "cli/LineResults.h"
#include "cli/Output.h"
#include "core/CapitalsReader.h"

namespace {

using namespace cli;

constexpr const char* kUsage =
    "Usage: talvex-calc figures [options] [TEXT...]\n"
    "Prints the amount each money TEXT in capital numerals stands for, with two decimals, one a\n"
    "line; with no TEXT, reads one a line from standard input. Reads what capitals and\n"
    "capitals --cheque print and the forms the bill rules allow by hand: 元 or 圆, 整 or 正,\n"
    "人民币 or not, 拾 for 壹拾 where it opens the amount or a section (拾万), and with or\n"
    "without the 零 the rules leave free (壹拾万柒仟元零伍角叁分 and 壹拾万零柒仟元伍角叁分\n"
    "are both 107000.53). A text that breaks the rules, or could be read as two amounts\n"
    "(壹万贰元), is refused on standard error with its line number and the position of the\n"
    "first character that does not fit, counting from 1, and gives an empty line (an empty\n"
    "row in csv, null in json).\n"
    "  csv: a header row \"text,amount\", then a row per text. json: {\"lines\": [{\"text\":\n"
    "  \"…\", \"amount\": \"107000.53\"}, null, …]}, one element per text.\n";

std::string_view RefusalText(CapitalsRefusal refusal)
{
    switch (refusal) {
    case CapitalsRefusal::kNone:
        return {};
    case CapitalsRefusal::kEmpty:
        return "nothing to read";
    case CapitalsRefusal::kNotCapital:
        return "not a capital numeral";
    case CapitalsRefusal::kBlank:
        return "a blank inside the amount";
    case CapitalsRefusal::kEndsTooSoon:
        return "ends before the amount is whole";
    case CapitalsRefusal::kDigitWithoutUnit:
        return "a digit without its unit";
    case CapitalsRefusal::kUnitWithoutDigit:
        return "a unit without a digit before it";
    case CapitalsRefusal::kUnitTwice:
        return "a unit twice";
    case CapitalsRefusal::kUnitOutOfOrder:
        return "a unit out of order";
    case CapitalsRefusal::kZeroMissing:
        return "zero digits without their 零";
    case CapitalsRefusal::kZeroNotAllowed:
        return "a 零 that stands for no zero digit";
    case CapitalsRefusal::kAmbiguous:
        return "two amounts could be meant (a 零 or a unit is missing)";
    case CapitalsRefusal::kAfterEnd:
        return "more after 分 or 整";
    case CapitalsRefusal::kTooLarge:
        return "more than 14 digits of whole units";
    case CapitalsRefusal::kMisplaced:
        return "out of place";
    }
    return {};
}

int Figures(const Options& options, Format format)
{
    LineResults results(format, {"text", "amount"}, 1);
    const bool all = ForEachInputLine(options, [&](std::string_view line, long number) {
        const CapitalsReading reading = ReadCapitals(line);
        if (!reading.Read()) {
            // The position counts in the line as given, so it is shown with its leading blanks.
            std::string_view shown = line;
            while (!shown.empty() && TrimBlanks(shown.substr(shown.size() - 1)).empty())
                shown.remove_suffix(1);
            Complain({},
                     "line " + std::to_string(number) + ", character " +
                         std::to_string(reading.position + 1) + " (counting from 1): " +
                         std::string(RefusalText(reading.refusal)) + ": " + Quoted(shown));
            results.AddFailed();
            return false;
        }
        results.Add({std::string(TrimBlanks(line)), iit::FormatMoney(reading.amount)});
        return true;
    });
    results.Finish();
    return all ? kExitOk : kExitFailed;
}

const bool registered = RegisterCommand({
    .name = "figures",
    .summary = "money texts in capital numerals back to figures (大写金额转小写)",
    .usage = kUsage,
    .arguments = true,
    .run = &Figures,
});

} // namespace
