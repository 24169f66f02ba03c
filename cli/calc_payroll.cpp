// talvex-calc payroll: the social funds, the income tax and the incomes, as page 1 shows them.
#include <array>
#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "cli/calc_common.h"
#include "core/CalcField.h"
#include "core/Payroll.h"

namespace {

using namespace calccli;

constexpr const char* kHelp =
    "Usage: talvex-calc payroll --income AMOUNT [--base AMOUNT] [--skip FUND]... [options]\n"
    "The four funds on the base, the income after the personal shares, the income tax and the\n"
    "income after tax, as the \"四金及个税计算\" page shows them.\n"
    "  --income AMOUNT     income before tax (税前收入)\n"
    "  --base AMOUNT       base of the four funds (四金基数), default 0\n"
    "  --skip FUND         leave a fund uncharged (its \"计算\" box cleared):\n"
    "                      pension, medical, unemployment or housing-fund\n";

// The names of one fund: what is typed after --skip, the stem of its --keys names and the label
// shown. Option and key differ in the last row, where the hyphen becomes an underscore.
struct FundNames {
    const char* option;
    const char* key;
    const char* label;
};

// The row number also indexes charged and the personal and company shares of the result, so the
// rows have to keep the fund order of core/Payroll. Swapping two would print one fund's amounts
// under the other's name and make --skip clear the wrong fund.
constexpr std::array<FundNames, calc::kFundCount> kFunds{{
    {"pension", "pension", "养老保险金"},
    {"medical", "medical", "医疗保险金"},
    {"unemployment", "unemployment", "失业保险金"},
    {"housing-fund", "housing_fund", "住房公积金"},
}};

int Payroll(int argc, char** argv) {
    const Options options(argc, argv, {"income", "base"}, {"help", "keys", "default-rates"}, {"skip", "rate"});
    if (options.Has("help")) {
        std::fputs(kHelp, stdout);
        std::fputs(kRateHelp, stdout);
        return kExitOk;
    }
    const auto incomeText = options.Value("income");
    if (!incomeText) throw UsageError{"--income is required"};
    const long double income = ParseFieldNumber("income", *incomeText, 2);
    const long double base = ParseFieldNumber("base", options.Value("base").value_or("0"), 2);

    // Entries without an initialiser become false, so if kFundCount grows, a fund without its own
    // true here would start uncharged.
    std::array<bool, calc::kFundCount> charged{true, true, true, true};
    // --skip medical matches row 1 and sets charged[1] to false. Naming a fund twice just clears
    // the same entry again.
    for (const std::string& skip : options.Values("skip")) {
        bool known = false;
        for (std::size_t i = 0; i < kFunds.size(); ++i) {
            if (skip == kFunds[i].option) {
                charged[i] = false;
                known = true;
            }
        }
        if (!known) {
            throw UsageError{"--skip '" + skip + "': one of pension, medical, unemployment, housing-fund"};
        }
    }

    const TCalcParams params = LoadRates(options);
    const calc::PayrollResult r = calc::PayrollFromInputs(income, base, charged, params);

    const FieldPrinter out(options.Has("keys"));
    out.Print("income", "税前收入", calc::FieldText(income, kMoneyField));
    out.Print("base", "四金基数", calc::FieldText(base, kMoneyField));
    // Runs over all the funds, skipped ones included, so --skip does not change which lines are
    // printed. The last row gives the keys housing_fund_personal and housing_fund_company.
    for (std::size_t i = 0; i < kFunds.size(); ++i) {
        const std::string key = kFunds[i].key;
        const std::string label = kFunds[i].label;
        out.Print(key + "_personal", label + " 个人应缴部分", calc::FieldText(r.personal[i]));
        out.Print(key + "_company", label + " 企业应缴部分", calc::FieldText(r.company[i]));
    }
    out.Print("after_deductions", "扣除四金后", calc::FieldText(r.afterDeductions));
    out.Print("tax", "应交个税", calc::FieldText(r.tax));
    out.Print("after_tax", "税后收入", calc::FieldText(r.afterTax));
    return kExitOk;
}

int RunPayroll(int argc, char** argv) { return RunGuarded("payroll", Payroll, argc, argv); }

// The registry entry is a side effect of initialising this constant, so the command exists only
// where this object file is linked in.
const bool registered = RegisterCommand({"payroll", &RunPayroll, "social funds, income tax and the incomes after them (四金及个税)"});

}  // namespace
