// talvex-calc payroll: the social funds, the income tax and the incomes, as page 1 shows them.
#include <algorithm>
#include <array>
#include <string>

#include "cli/Command.h"
#include "cli/Output.h"
#include "core/CalcField.h"
#include "core/Payroll.h"

namespace {

using namespace cli;

// "pension, medical, unemployment or housing-fund"
std::string FundNames()
{
    // The separator comes from fund.index and not from the position in the loop, so kFunds has to
    // be in index order for " or " to land before the last name.
    std::string out;
    for (const TFundInfo& fund : kFunds)
        out.append(fund.index == 0 ? "" : fund.index + 1 == kFundCount ? " or " : ", ").append(fund.name);
    return out;
}

std::string Usage()
{
    return "Usage: talvex-calc payroll --income AMOUNT [--base AMOUNT] [--skip FUND]... [options]\n"
           "The four funds on the base, the income after the personal shares, the income tax and the\n"
           "income after tax, as the \"四金及个税计算\" page shows them.\n"
           "  --income AMOUNT     income before tax (税前收入)\n"
           "  --base AMOUNT       base of the four funds (四金基数), default 0\n"
           "  --skip FUND         leave a fund uncharged (its \"计算\" box cleared):\n"
           "                      " +
        FundNames() + "\n";
}

int Payroll(const Options& options, Format format)
{
    const long double income = OptionNumber(options, "income", kMoneyField).value;
    const long double base = OptionNumber(options, "base", kMoneyField, "0").value;

    // Four values are spelled out: with a larger kFundCount the rest would start as false, that is
    // uncharged, and with a smaller one this would not compile.
    std::array<bool, kFundCount> charged{true, true, true, true};
    for (const std::string& skip : options.Values("skip")) {
        // The match is exact, so capitals matter. Naming the same fund twice just clears the same
        // entry again.
        const auto fund =
            std::find_if(kFunds.begin(), kFunds.end(), [&](const TFundInfo& f) { return skip == f.name; });
        if (fund == kFunds.end())
            throw UsageError{"--skip '" + Quoted(skip) + "': one of " + FundNames()};
        charged[static_cast<std::size_t>(fund->index)] = false;
    }

    // The rates are loaded after the arguments have been checked, so a bad --skip is reported
    // before a bad rate.
    const TCalcParams params = LoadRates(options);
    const calc::PayrollResult r = calc::PayrollFromInputs(income, base, charged, params);

    Record out(format, options.Has("keys"));
    out.AddNumber("income", "税前收入", income, kMoneyField);
    out.AddNumber("base", "四金基数", base, kMoneyField);
    for (const TFundInfo& fund : kFunds) {
        const std::string key = fund.key;
        const std::string caption = fund.caption;
        // The same index addresses `charged` above and both result arrays here. A skipped fund
        // still gets its two fields, so with four funds the output has 2 + 8 + 3 = 13 fields
        // whatever was skipped.
        const auto i = static_cast<std::size_t>(fund.index);
        out.AddNumber(key + "_personal", caption + " 个人应缴部分", r.personal[i], kMoneyResultField);
        out.AddNumber(key + "_company", caption + " 企业应缴部分", r.company[i], kMoneyResultField);
    }
    out.AddNumber("after_deductions", "扣除四金后", r.afterDeductions, kMoneyResultField);
    out.AddNumber("tax", "应交个税", r.tax, kMoneyResultField);
    out.AddNumber("after_tax", "税后收入", r.afterTax, kMoneyResultField);
    out.Print();
    return kExitOk;
}

// "skip" is registered as repeatable because Payroll collects it with Values, one fund for each
// use.
const bool registered = RegisterCommand({
    .name = "payroll",
    .summary = "social funds, income tax and the incomes after them (四金及个税)",
    .usage = Usage(),
    .valued = {"income", "base"},
    .repeatable = {"skip"},
    .rates = true,
    .run = &Payroll,
});

} // namespace
