// talvex-calc labour: the tax withheld on each payment for labour, author's fees or royalties.
#include <string>
#include <string_view>
#include <vector>

#include "cli/Command.h"
#include "cli/LineResults.h"
#include "cli/Output.h"
#include "core/CalcField.h"
#include "core/ComprehensiveIncome.h"

namespace {

using namespace cli;

struct Kind {
    const char* name;
    iit::PaymentKind kind;
};
constexpr Kind kKinds[] = {
    {"labour", iit::PaymentKind::kLabour},
    {"author", iit::PaymentKind::kAuthor},
    {"royalty", iit::PaymentKind::kRoyalty},
};

// The figures of a payment in csv and json, in this order.
constexpr const char* kKeys[] = {"amount", "expense", "income_amount", "rate", "quick_deduction", "tax"};

std::string Usage()
{
    const iit::PaymentRules& r = iit::kPaymentRules;
    const auto yuan = [](iit::Cents amount) { return std::to_string(amount / 100); };
    return "Usage: talvex-calc labour [--kind labour|author|royalty] [options] [AMOUNT...]\n" +
        WrapText(
               "The income tax withheld on each payment AMOUNT, one a line; with no AMOUNT, reads one amount "
               "a line from standard input. The expense is " +
                   yuan(r.fixedExpense) + " up to " + yuan(r.fixedExpenseUpTo) + ", else " +
                   std::to_string(r.expensePercent) +
                   " % of the payment; the income amount (收入额) is the payment less the expense, " +
                   std::to_string(r.authorPercent) +
                   " % of that for author's fees. Labour is taxed by its own table on the income "
                   "amount, author's fees and royalties at " +
                   std::to_string(r.flatRate) + " %.",
               0, 92) +
        OptionHelp("--kind K", "labour (劳务报酬, the default), author (稿酬) or royalty (特许权使用费)") +
        WrapText("text: the tax of each amount, one a line. csv: a header row \"amount,expense,income_amount,"
                 "rate,quick_deduction,tax\", then a row per amount. json: {\"lines\": [{\"amount\", "
                 "\"expense\", "
                 "\"income_amount\", \"rate\", \"quick_deduction\", \"tax\"}, null, ...]}, one element per "
                 "amount. Money as text with two decimals and no separators, the rate a whole percent as a "
                 "number. An amount that cannot be taken is reported on standard error with its line number "
                 "and gives an empty line (an empty row in csv, null in json).",
                 2, 92);
}

iit::PaymentKind ParseKind(const std::optional<std::string>& text)
{
    if (!text)
        return iit::PaymentKind::kLabour;
    for (const Kind& k : kKinds)
        if (*text == k.name)
            return k.kind;
    throw UsageError{"--kind '" + Quoted(*text) + "': labour, author or royalty"};
}

int Labour(const Options& options, Format format)
{
    const iit::PaymentKind kind = ParseKind(options.Value("kind"));
    // Text shows the tax alone; the rate is a whole percent, a number in json.
    LineResults results(format, {std::begin(kKeys), std::end(kKeys)}, 5, {kKeys[3]});
    const bool all = ForEachInputLine(options, [&](std::string_view line, long number) {
        const std::string_view text = TrimBlanks(line);
        TTypedNumber typed;
        const TNumberFit fit = ReadTypedNumber(text, kWithholdingField, typed);
        const std::optional<iit::Cents> amount =
            fit == TNumberFit::kOk ? iit::ParseMoney(typed.plain) : std::nullopt;
        if (!amount) {
            Complain({},
                     "line " + std::to_string(number) + ": " + NumberFitText(fit, kWithholdingField) + ": " +
                         Quoted(text));
            results.AddFailed();
            return false;
        }
        const iit::PaymentTax t = iit::ComputePaymentTax(kind, *amount);
        results.Add({iit::FormatMoney(t.amount), iit::FormatMoney(t.expense),
                     iit::FormatMoney(t.incomeAmount), std::to_string(t.rate),
                     iit::FormatMoney(t.quickDeduction), iit::FormatMoney(t.tax)});
        return true;
    });
    results.Finish();
    return all ? kExitOk : kExitFailed;
}

const bool registered = RegisterCommand({
    .name = "labour",
    .summary =
        "tax withheld per payment for labour, author's fees or royalties (劳务报酬, 稿酬, 特许权使用费)",
    .usage = Usage(),
    .valued = {"kind"},
    .arguments = true,
    .run = &Labour,
});

} // namespace
