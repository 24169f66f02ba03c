// talvex-calc annual: the annual settlement (年度汇算) of a year's comprehensive income.
#include <string>

#include "cli/Command.h"
#include "cli/Output.h"
#include "core/CalcField.h"
#include "core/ComprehensiveIncome.h"

namespace {

using namespace cli;

std::string Usage()
{
    const iit::SettlementRules& r = iit::kSettlementRules;
    const auto yuan = [](iit::Cents amount) { return std::to_string(amount / 100); };
    return "Usage: talvex-calc annual --wages W [--labour L] [--author A] [--royalty R]\n"
           "                          [--bonus B [--bonus-method separate|combined]] [--insurance I]\n"
           "                          [--additional D] [--other O] [--pension P] [--prepaid T] [options]\n" +
        WrapText(
               "The annual settlement (年度汇算) of one year's comprehensive income: the tax on it, what was "
               "prepaid, and whether the person gets money back, pays, or need not file (免于汇算: owing, "
               "with an income of at most " +
                   yuan(r.exemptIncomeMax) + " or a balance of at most " + yuan(r.exemptBalanceMax) +
                   "). Every amount is the year's, 0 when not given.",
               0, 92) +
        OptionHelp("--wages W", "wages and salaries (工资薪金)") +
        OptionHelp("--labour L",
                   "payments for labour (劳务报酬), counted at " + std::to_string(r.incomePercent) + " %") +
        OptionHelp("--author A",
                   "author's fees (稿酬), counted at " + std::to_string(r.incomePercent) + " % × " +
                       std::to_string(r.authorPercent) + " %") +
        OptionHelp("--royalty R",
                   "royalties (特许权使用费), counted at " + std::to_string(r.incomePercent) + " %") +
        OptionHelp("--bonus B", "a year-end bonus (全年一次性奖金)") +
        OptionHelp("--bonus-method M",
                   "separate (单独计税, the default: taxed on its own by the monthly table "
                   "and left out of the settlement) or combined (并入综合所得)") +
        OptionHelp("--insurance I", "the personal social-insurance and housing-fund shares (专项扣除)") +
        OptionHelp("--additional D", "the special additional deductions (专项附加扣除)") +
        OptionHelp("--other O", "other deductions (其他扣除)") +
        OptionHelp("--pension P",
                   "private pension contributions (个人养老金), deducted up to " + yuan(r.pensionMax)) +
        OptionHelp("--prepaid T", "the tax already withheld on this income (已预缴税额)") +
        WrapText("income is the gross comprehensive income (a joined bonus included), deductions everything "
                 "taken off the income amount (the " +
                     yuan(r.basicDeduction) +
                     " included), bonus_tax the separate tax, balance the tax less the prepaid tax, filing "
                     "refund, pay, exempt or none (a balance of 0). csv: a header row of the keys, then the "
                     "values. json: {\"income\", \"income_amount\", \"deductions\", \"taxable\", \"rate\", "
                     "\"quick_deduction\", \"tax\", \"bonus_tax\", \"prepaid\", \"balance\", \"filing\"}; "
                     "money "
                     "as text with two decimals and no separators, the rate a whole percent as a number.",
                 2, 92);
}

iit::BonusMethod ParseBonusMethod(const Options& options)
{
    const std::optional<std::string> text = options.Value("bonus-method");
    if (!text)
        return iit::BonusMethod::kSeparate;
    if (!options.Has("bonus"))
        throw UsageError{"--bonus-method goes with --bonus"};
    if (*text == "separate")
        return iit::BonusMethod::kSeparate;
    if (*text == "combined")
        return iit::BonusMethod::kCombined;
    throw UsageError{"--bonus-method '" + Quoted(*text) + "': separate or combined"};
}

int Annual(const Options& options, Format format)
{
    iit::AnnualInput in;
    in.wages = OptionCents(options, "wages", kWithholdingField, std::nullopt);
    in.labour = OptionCents(options, "labour", kWithholdingField, "0");
    in.author = OptionCents(options, "author", kWithholdingField, "0");
    in.royalty = OptionCents(options, "royalty", kWithholdingField, "0");
    in.bonus = OptionCents(options, "bonus", kWithholdingField, "0");
    in.bonusMethod = ParseBonusMethod(options);
    in.special = OptionCents(options, "insurance", kWithholdingField, "0");
    in.additional = OptionCents(options, "additional", kWithholdingField, "0");
    in.other = OptionCents(options, "other", kWithholdingField, "0");
    in.pension = OptionCents(options, "pension", kWithholdingField, "0");
    in.prepaid = OptionCents(options, "prepaid", kWithholdingField, "0");
    const iit::AnnualSettlement s = iit::ComputeAnnualSettlement(in);

    using iit::FormatMoney;
    Record out(format, false);
    out.Add("income", "综合所得收入", FormatMoney(s.income));
    out.Add("income_amount", "收入额", FormatMoney(s.incomeAmount));
    out.Add("deductions", "减除费用及扣除", FormatMoney(s.deductions));
    out.Add("taxable", "应纳税所得额", FormatMoney(s.taxable));
    out.AddInteger("rate", "税率", std::to_string(s.rate) + "%", s.rate);
    out.Add("quick_deduction", "速算扣除数", FormatMoney(s.quickDeduction));
    out.Add("tax", "应纳税额", FormatMoney(s.tax));
    out.Add("bonus_tax", "全年一次性奖金单独计税", FormatMoney(s.bonusTax));
    out.Add("prepaid", "已预缴税额", FormatMoney(s.prepaid));
    out.Add("balance", "应补（退）税额", FormatMoney(s.balance));
    out.Add("filing", "汇算结果", std::string(iit::FilingText(s.filing)),
            std::string(iit::FilingKey(s.filing)));
    out.Print();
    return kExitOk;
}

const bool registered = RegisterCommand({
    .name = "annual",
    .summary = "the annual settlement of a year's comprehensive income (年度汇算)",
    .usage = Usage(),
    .valued = {"wages", "labour", "author", "royalty", "bonus", "bonus-method", "insurance", "additional",
               "other", "pension", "prepaid"},
    .run = &Annual,
});

} // namespace
