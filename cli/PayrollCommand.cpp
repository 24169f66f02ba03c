// talvex-calc payroll: the social funds, the income tax and the incomes, as page 1 shows them.
#include <array>
#include <string>

#include "cli/Command.h"
#include "cli/Output.h"
#include "core/CalcField.h"
#include "core/Payroll.h"

namespace {

using namespace cli;

constexpr const char* kUsage =
    "Usage: talvex-calc payroll --income AMOUNT [--base AMOUNT] [--skip FUND]... [options]\n"
    "The four funds on the base, the income after the personal shares, the income tax and the\n"
    "income after tax, as the \"四金及个税计算\" page shows them.\n"
    "  --income AMOUNT     income before tax (税前收入)\n"
    "  --base AMOUNT       base of the four funds (四金基数), default 0\n"
    "  --skip FUND         leave a fund uncharged (its \"计算\" box cleared):\n"
    "                      pension, medical, unemployment or housing-fund\n";

struct FundNames {
    const char* option;
    const char* key;
    const char* label;
};

constexpr std::array<FundNames, calc::kFundCount> kFunds{{
    {"pension", "pension", "养老保险金"},
    {"medical", "medical", "医疗保险金"},
    {"unemployment", "unemployment", "失业保险金"},
    {"housing-fund", "housing_fund", "住房公积金"},
}};

int Payroll(const Options& options, Format format)
{
    const long double income = OptionNumber(options, "income", kMoneyField).value;
    const long double base = OptionNumber(options, "base", kMoneyField, "0").value;

    std::array<bool, calc::kFundCount> charged{true, true, true, true};
    for (const std::string& skip : options.Values("skip")) {
        bool known = false;
        for (std::size_t i = 0; i < kFunds.size(); ++i) {
            if (skip == kFunds[i].option) {
                charged[i] = false;
                known = true;
            }
        }
        if (!known)
            throw UsageError{"--skip '" + Quoted(skip) +
                             "': one of pension, medical, unemployment, housing-fund"};
    }

    const TCalcParams params = LoadRates(options);
    const calc::PayrollResult r = calc::PayrollFromInputs(income, base, charged, params);

    Record out(format, options.Has("keys"));
    out.AddNumber("income", "税前收入", income, kMoneyField);
    out.AddNumber("base", "四金基数", base, kMoneyField);
    for (std::size_t i = 0; i < kFunds.size(); ++i) {
        const std::string key = kFunds[i].key;
        const std::string label = kFunds[i].label;
        out.AddNumber(key + "_personal", label + " 个人应缴部分", r.personal[i], kMoneyResultField);
        out.AddNumber(key + "_company", label + " 企业应缴部分", r.company[i], kMoneyResultField);
    }
    out.AddNumber("after_deductions", "扣除四金后", r.afterDeductions, kMoneyResultField);
    out.AddNumber("tax", "应交个税", r.tax, kMoneyResultField);
    out.AddNumber("after_tax", "税后收入", r.afterTax, kMoneyResultField);
    out.Print();
    return kExitOk;
}

const bool registered = RegisterCommand({
    .name = "payroll",
    .summary = "social funds, income tax and the incomes after them (四金及个税)",
    .usage = kUsage,
    .valued = {"income", "base"},
    .repeatable = {"skip"},
    .rates = true,
    .run = &Payroll,
});

} // namespace
