// talvex-calc lump: one-off incomes taxed on their own (a severance, an early or internal
// retirement's lump sum, a listed company's equity incentives) and a non-resident's wages, bonus
// and payments.
#include <algorithm>
#include <string>
#include <string_view>

#include "cli/Command.h"
#include "cli/Output.h"
#include "core/CalcField.h"
#include "core/OneOffIncome.h"

namespace {

using namespace cli;
using iit::FormatMoney;

// Reads one money option by kWithholdingField. The print functions below take their amounts
// through here, apart from equity's two optional ones, which call OptionCents themselves to give a
// default.
iit::Cents Amount(const Options& options, std::string_view name)
{
    return OptionCents(options, name, kWithholdingField);
}

// Years or months: a whole number from 1.
int Span(const Options& options, std::string_view name)
{
    // The typed text stays beside the parsed value in `plain`, so the message below can echo what
    // the user wrote.
    const TTypedNumber number = OptionNumber(options, name, kSpanField);
    // 0 is refused here because the counts read with Span spread a lump sum over years or months;
    // 1 is the least that can be spread over.
    if (number.value < 1)
        throw UsageError{"--" + std::string(name) + " '" + Quoted(number.plain) + "': a whole number from 1"};
    // Only the lower bound is tested above, so the upper one rests on kSpanField: a wider field
    // must still fit an int.
    return static_cast<int>(number.value);
}

// Uses the three-argument Add, so one FormatMoney string serves as both the text form and the csv
// and json value, and json carries money as a string, not a number.
void AddMoney(Record& out, const char* key, const char* label, iit::Cents amount)
{
    out.Add(key, label, FormatMoney(amount));
}

// The pair that each kind reports from the tax table. A rate of 20 shows as "20%" in text but goes
// out as a bare 20 in json, while the quick deduction stays money text.
void AddRow(Record& out, int rate, iit::Cents quickDeduction)
{
    out.AddInteger("rate", "税率", std::to_string(rate) + "%", rate);
    AddMoney(out, "quick_deduction", "速算扣除数", quickDeduction);
}

// This and the print functions after it have one shape: read the options, compute, then add the
// fields. The order of the Add calls is the order of the csv columns and json members, which the
// help text also lists, so a field moved or added here changes the output scripts read and must be
// changed in Usage too.
void Severance(const Options& options, Record& out)
{
    // C++ leaves the order in which the two arguments are evaluated open, so with two bad options
    // nothing may depend on which one is reported first.
    const iit::SeveranceTax t =
        iit::ComputeSeveranceTax(Amount(options, "amount"), Amount(options, "local-average-wage"));
    AddMoney(out, "amount", "收入", t.amount);
    AddMoney(out, "exempt", "免税收入", t.exempt);
    AddMoney(out, "taxable", "应纳税所得额", t.taxable);
    AddRow(out, t.rate, t.quickDeduction);
    AddMoney(out, "tax", "应纳税额", t.tax);
}

// The table is applied to one year's share, so the per-year income and the per-year taxable amount
// are both shown: they explain the rate, which would look too low beside the whole lump sum.
void EarlyRetirement(const Options& options, Record& out)
{
    const iit::EarlyRetirementTax t =
        iit::ComputeEarlyRetirementTax(Amount(options, "amount"), Span(options, "years"));
    AddMoney(out, "amount", "收入", t.amount);
    // The count goes out as a number, so json has a bare 3 for --years 3 where the money around it
    // is quoted.
    out.AddInteger("years", "分摊年度数", std::to_string(t.years), t.years);
    AddMoney(out, "per_year", "每年收入", t.perYear);
    AddMoney(out, "taxable_per_year", "每年应纳税所得额", t.taxablePerYear);
    AddRow(out, t.rate, t.quickDeduction);
    AddMoney(out, "tax", "应纳税额", t.tax);
}

// `base`, one month's share of the lump sum with the wage and less the monthly deduction, serves
// to pick the rate. The tax itself is the tax on the whole sum with the wage, less the tax on the
// wage alone, and both of those are printed so that the subtraction can be followed.
void InternalRetirement(const Options& options, Record& out)
{
    const iit::InternalRetirementTax t = iit::ComputeInternalRetirementTax(
        Amount(options, "amount"), Span(options, "months"), Amount(options, "wage"));
    AddMoney(out, "amount", "收入", t.amount);
    out.AddInteger("months", "分摊月份数", std::to_string(t.months), t.months);
    AddMoney(out, "wage", "当月工资薪金", t.wage);
    AddMoney(out, "base", "确定税率的所得额", t.base);
    AddRow(out, t.rate, t.quickDeduction);
    AddMoney(out, "tax_with_wage", "合并应纳税额", t.taxWithWage);
    AddMoney(out, "tax_on_wage", "当月工资应纳税额", t.taxOnWage);
    AddMoney(out, "tax", "应纳税额", t.tax);
}

// Grants within a year are taxed together: the table is applied to the year's total and the tax
// already withheld comes off, which is why the rate shown belongs to the total and not to this
// grant.
void Equity(const Options& options, Record& out)
{
    // The two tests differ exactly when one option is given without the other. An earlier income
    // without its tax would be charged again, and a tax without its income would be taken off for
    // nothing.
    if (options.Has("earlier") != options.Has("earlier-tax"))
        throw UsageError{"--earlier and --earlier-tax go together"};
    // Without the pair both default to "0", so the first grant of a year needs no branch of its
    // own: its total is the amount itself and nothing is taken off.
    const iit::EquityTax t = iit::ComputeEquityTax(
        Amount(options, "amount"), OptionCents(options, "earlier", kWithholdingField, "0"),
        OptionCents(options, "earlier-tax", kWithholdingField, "0"));
    AddMoney(out, "amount", "本次收入", t.amount);
    AddMoney(out, "earlier", "本年此前收入", t.earlier);
    AddMoney(out, "total", "本年合计收入", t.total);
    AddRow(out, t.rate, t.quickDeduction);
    AddMoney(out, "tax_total", "本年合计应纳税额", t.taxTotal);
    AddMoney(out, "earlier_tax", "此前已扣缴税额", t.earlierTax);
    AddMoney(out, "tax", "应纳税额", t.tax);
}

// Takes a single month's wages. Unlike the lump sums there is nothing to spread, so the taxable
// amount is shown directly after the income.
void NonResidentWages(const Options& options, Record& out)
{
    const iit::NonResidentWagesTax t = iit::ComputeNonResidentWagesTax(Amount(options, "amount"));
    AddMoney(out, "amount", "收入", t.amount);
    AddMoney(out, "taxable", "应纳税所得额", t.taxable);
    AddRow(out, t.rate, t.quickDeduction);
    AddMoney(out, "tax", "应纳税额", t.tax);
}

// The rate is found from the monthly share of the bonus, printed as `per_month`, while the tax is
// for the whole bonus; the two must not be multiplied together by a reader of the output.
void NonResidentBonus(const Options& options, Record& out)
{
    const iit::NonResidentBonusTax t = iit::ComputeNonResidentBonusTax(Amount(options, "amount"));
    AddMoney(out, "amount", "收入", t.amount);
    AddMoney(out, "per_month", "每月收入", t.perMonth);
    AddRow(out, t.rate, t.quickDeduction);
    AddMoney(out, "tax", "应纳税额", t.tax);
}

// Ties the word typed after --income-kind to the kind the calculation takes.
struct IncomeKind {
    const char* name;
    iit::PaymentKind kind;
};
// The words are also spelled out in the error message below, in the synopsis in kKinds and in the
// help text, so a new row here has to be added in those three places as well.
constexpr IncomeKind kIncomeKinds[] = {
    {"labour", iit::PaymentKind::kLabour},
    {"author", iit::PaymentKind::kAuthor},
    {"royalty", iit::PaymentKind::kRoyalty},
};

// One command kind covers three kinds of income, so it needs a second choice, --income-kind,
// before it can compute.
void NonResidentPayment(const Options& options, Record& out)
{
    // There is no default, because the kind of income changes the result: author's fees are
    // reduced further than the other two.
    const std::optional<std::string> text = options.Value("income-kind");
    if (!text)
        throw UsageError{"--income-kind is required"};
    // Compares the std::string with the name by content, exactly and with case, so "author" is
    // found and "Author" is refused.
    const auto found = std::find_if(std::begin(kIncomeKinds), std::end(kIncomeKinds),
                                    [&](const IncomeKind& k) { return *text == k.name; });
    if (found == std::end(kIncomeKinds))
        throw UsageError{"--income-kind '" + Quoted(*text) + "': labour, author or royalty"};
    const iit::NonResidentPaymentTax t =
        iit::ComputeNonResidentPaymentTax(found->kind, Amount(options, "amount"));
    // Text output shows the Chinese name, while csv and json carry the word from the table, such
    // as "royalty", so scripts get back what they passed in.
    out.Add("income_kind", "所得类型", std::string(iit::PaymentKindText(t.kind)), found->name);
    AddMoney(out, "amount", "收入", t.amount);
    AddMoney(out, "income_amount", "收入额", t.incomeAmount);
    AddRow(out, t.rate, t.quickDeduction);
    AddMoney(out, "tax", "应纳税额", t.tax);
}

// Every option lump takes, and which kind takes which.
const Names kValued = {"amount",  "local-average-wage", "years",      "months", "wage",
                       "earlier", "earlier-tax",        "income-kind"};

// One kind of lump: how it is named on the command line, which options it accepts and which
// function fills its record. Lump handles every kind through this row, so a new kind needs a row
// and a print function, and its options in kValued and Usage.
struct Kind {
    const char* name;
    iit::OneOffKind kind;
    // Appended by UsageLine to the name, both in the help and under an error.
    const char* synopsis; // its options, after the name
    // Lump refuses any option from kValued that is neither here nor --amount, so an option that
    // `print` reads but this list lacks could never be used.
    Names options; // besides --amount
    void (*print)(const Options& options, Record& out);
};
// Must stay above `registered`: that initializer calls Usage, which walks this table, and the
// objects of one file are initialized from top to bottom.
const Kind kKinds[] = {
    {"severance",
     iit::OneOffKind::kSeverance,
     "--amount P --local-average-wage W",
     {"local-average-wage"},
     &Severance},
    {"early-retirement",
     iit::OneOffKind::kEarlyRetirement,
     "--amount P --years N",
     {"years"},
     &EarlyRetirement},
    {"internal-retirement",
     iit::OneOffKind::kInternalRetirement,
     "--amount P --months M --wage W",
     {"months", "wage"},
     &InternalRetirement},
    {"equity",
     iit::OneOffKind::kEquity,
     "--amount P [--earlier E --earlier-tax T]",
     {"earlier", "earlier-tax"},
     &Equity},
    {"nonresident-wages", iit::OneOffKind::kNonResidentWages, "--amount W", {}, &NonResidentWages},
    {"nonresident-bonus", iit::OneOffKind::kNonResidentBonus, "--amount B", {}, &NonResidentBonus},
    {"nonresident-labour",
     iit::OneOffKind::kNonResidentPayment,
     "--amount P --income-kind labour|author|royalty",
     {"income-kind"},
     &NonResidentPayment},
};

// "talvex-calc lump severance --amount P ... [options]"
std::string UsageLine(const Kind& kind)
{
    return std::string("talvex-calc lump ") + kind.name + " " + kind.synopsis + " [options]";
}

std::string KindNames()
{
    std::string names;
    // The separator goes in front of every name but the first, giving "severance,
    // early-retirement, ..." with no comma left at the end.
    for (const Kind& k : kKinds)
        names.append(names.empty() ? "" : ", ").append(k.name);
    return names;
}

// The deductions, years and percentages are read from the rule constants the iit code declares, so
// a changed rule shows in the help without an edit here. The wording around them is fixed and does
// not follow.
std::string Usage()
{
    // Integer division drops the cents: 500000 cents give "5000". That is exact only while the
    // rule amounts are whole yuan.
    const auto yuan = [](iit::Cents amount) { return std::to_string(amount / 100); };
    const iit::NonResidentRules& nr = iit::kNonResidentRules;
    std::string usage;
    // The first line starts with "Usage: " and the others with seven spaces, the same width, so
    // the synopses line up.
    for (const Kind& k : kKinds)
        usage += (usage.empty() ? "Usage: " : "       ") + UsageLine(k) + "\n";
    // Paragraphs go through WrapText, but the rows for the kinds are broken by hand with their
    // text starting at column 22, so a longer figure only lengthens its own line.
    return usage +
        WrapText("The income tax on a one-off income that is taxed on its own, outside the cumulative "
                 "method, and on what a non-resident (非居民个人) is paid. The tax is rounded half up to the "
                 "cent at the end; a taxable amount of 0 or less has no tax, rate 0 and quick deduction 0.",
                 0, 92) +
        "  severance           解除劳动关系一次性补偿收入: up to " +
        std::to_string(iit::kSeveranceRules.exemptYears) +
        " × the local average yearly wage of\n"
        "                      the year before exempt, the rest by the annual table\n"
        "  early-retirement    提前退休一次性补贴: spread over the N whole years to the statutory age,\n"
        "                      less " +
        yuan(iit::kEarlyRetirementRules.yearlyDeduction) +
        " a year, by the annual table\n"
        "  internal-retirement 内部退养一次性收入: the rate by P ÷ M + that month's wage − " +
        yuan(iit::kInternalRetirementRules.monthlyDeduction) +
        ",\n"
        "                      the tax on P with the wage less the wage's own, by the monthly table\n"
        "  equity              上市公司股权激励 (to " +
        std::string(iit::kEquityRules.until) +
        "): by the annual table on the year's grants at\n"
        "                      this employer, less what the earlier ones were taxed\n"
        "  nonresident-wages   非居民个人工资薪金: the month's wages less " +
        yuan(nr.monthlyDeduction) +
        ", by the monthly table\n"
        "  nonresident-bonus   非居民个人数月奖金: by the monthly table on B ÷ " +
        std::to_string(nr.bonusMonths) + ", times " + std::to_string(nr.bonusMonths) +
        "\n"
        "  nonresident-labour  非居民个人劳务报酬、稿酬、特许权使用费: per payment, " +
        std::to_string(nr.incomePercent) +
        " % of it (author's\n"
        "                      fees × " +
        std::to_string(nr.authorPercent) + " % more) by the monthly table\n" +
        OptionHelp("--amount P", "the income, or the month's wages") +
        OptionHelp("--local-average-wage W", "the local average yearly wage of the year before") +
        OptionHelp("--years N", "whole years from the retirement to the statutory age, at least 1") +
        OptionHelp("--months M", "months from the internal retirement to the statutory age, at least 1") +
        OptionHelp("--wage W", "the wage of the month the lump sum is paid in") +
        OptionHelp("--earlier E", "equity taxed earlier this year at this employer") +
        OptionHelp("--earlier-tax T", "the tax withheld on it") +
        OptionHelp("--income-kind K", "labour (劳务报酬), author (稿酬) or royalty (特许权使用费)") +
        WrapText("csv: a header row of the keys, then the values. json: one object, \"kind\" the kind as "
                 "given, then severance {\"amount\", \"exempt\", \"taxable\", ...}, early-retirement "
                 "{\"amount\", \"years\", \"per_year\", \"taxable_per_year\", ...}, internal-retirement "
                 "{\"amount\", \"months\", \"wage\", \"base\", \"rate\", \"quick_deduction\", "
                 "\"tax_with_wage\", \"tax_on_wage\", \"tax\"}, equity {\"amount\", \"earlier\", \"total\", "
                 "\"rate\", \"quick_deduction\", \"tax_total\", \"earlier_tax\", \"tax\"}, nonresident-wages "
                 "{\"amount\", \"taxable\", ...}, nonresident-bonus {\"amount\", \"per_month\", ...}, "
                 "nonresident-labour {\"income_kind\", \"amount\", \"income_amount\", ...}, where ... is "
                 "\"rate\", \"quick_deduction\", \"tax\". Money as text with two decimals and no "
                 "separators; the rate a whole percent, years and months as numbers.",
                 2, 92);
}

// Errors come in two stages. Until the kind is known they carry the general usage with the list of
// kinds; after that they carry the usage line of that kind alone.
int Lump(const Options& options, Format format)
{
    const auto& arguments = options.Arguments();
    const std::string kindUsage = "Usage: talvex-calc lump KIND [options]; KIND is one of " + KindNames();
    if (arguments.empty())
        throw UsageError{"say which kind\n" + kindUsage};
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const Kind& k) { return arguments[0] == k.name; });
    if (kind == std::end(kKinds))
        throw UsageError{"unknown kind '" + Quoted(arguments[0]) + "'\n" + kindUsage};
    // `false` means labels rather than keys in text output.
    Record out(format, false);
    // Everything that can fail on the user's options sits inside, including the reading of them in
    // kind->print, so each such error gets the kind's usage line below.
    try {
        if (arguments.size() > 1)
            throw UsageError{"unexpected argument '" + Quoted(arguments[1]) + "'"};
        // The options are registered for lump as a whole, so the parser lets `severance --years 3`
        // through; this loop turns it down with "--years does not go with severance". --amount is
        // skipped because each kind takes it and no row lists it.
        for (const std::string_view name : kValued)
            if (name != "amount" && options.Has(name) &&
                std::find(kind->options.begin(), kind->options.end(), name) == kind->options.end())
                throw UsageError{"--" + std::string(name) + " does not go with " + kind->name};
        // Comes before the kind's own fields, so every result starts with `kind`, whichever
        // columns follow.
        out.Add("kind", "所得项目", std::string(iit::OneOffKindText(kind->kind)), kind->name);
        kind->print(options, out);
    } catch (const UsageError& e) {
        // Throws a new error in place of the caught one, its message first and the usage on the
        // next line. Exceptions of other types pass through unchanged.
        throw UsageError{e.message + "\nUsage: " + UsageLine(*kind)};
    }
    // Printing waits until every field has been added, so a refused option leaves standard output
    // empty instead of half a record.
    out.Print();
    // Says only that the result was computed; a failed write is remembered by the writer and
    // becomes an exit status in FinishOutput.
    return kExitOk;
}

// Runs before main, as the initializer of a namespace-scope constant, and the help text is built
// then too. `arguments` lets the kind through as a plain argument.
const bool registered = RegisterCommand({
    .name = "lump",
    .summary = "one-off incomes taxed on their own, and a non-resident's pay (一次性收入, 非居民个人)",
    .usage = Usage(),
    .valued = kValued,
    .arguments = true,
    .run = &Lump,
});

} // namespace
