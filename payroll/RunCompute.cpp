/*
 * Turns a month's wage rows into the figures to be stored. CityRulesProblem has to pass first, as
 * it sees that the city has the funds the tax sheet needs; ComputeRun then takes its fund list
 * from RunFunds and handles the rows in turn: sum the items by kind, refuse a gross that cannot
 * stand, settle the two bases, ask the rules for each fund's shares. A refused row goes to `bad`
 * and the others go on, while a ComputeError or an oversized column total refuses the whole month.
 */
#include "payroll/RunCompute.h"

#include <algorithm>
#include <array>
#include <utility>

#include "payroll/ImportChecks.h"

namespace payrun {

using ledger::PayItemKind;

namespace {

template <class Texts> std::string Joined(const Texts& texts)
{
    std::string list;
    for (const auto& t : texts)
        list.append(list.empty() ? "" : "、").append(t);
    return list;
}

// The employee's shares the tax sheet has a column for (专项扣除): a run needs the city's rules of
// each, unless the rules say the employer pays no such fund.
constexpr std::pair<Fund, ledger::PayAmount> kTaxColumns[] = {
    {Fund::Pension, ledger::kPension},
    {Fund::Medical, ledger::kMedical},
    {Fund::Unemployment, ledger::kUnemployment},
    {Fund::HousingFund, ledger::kHousingFund},
};

// The figures of one person, summed in 128 bits so that no wage list can overflow them unseen.
struct Sums {
    // Indexed by the enum's value, so the size must match the number of kinds in PayItemKind.
    std::array<__int128, 4> byKind{}; // by PayItemKind
};

} // namespace

std::optional<std::string> CityRulesProblem(const ContributionRules& rules, std::string_view city)
{
    const std::vector<std::string> cities = rules.Cities();
    if (std::find(cities.begin(), cities.end(), city) == cities.end())
        return "缴费规则中没有" + std::string(city) + "的数据";
    std::vector<std::string> lacking, keys;
    // A fund is lacking only when it has no periods and the rules do not mark it as not paid; the
    // message names each such fund and the entry that would mark it.
    for (const auto& [fund, column] : kTaxColumns)
        if (rules.Periods(city, fund).empty() && rules.Applies(city, fund)) {
            lacking.emplace_back(FundName(fund));
            keys.push_back("\"" + std::string(FundKey(fund)) + "\": \"" + kNotApplicable + "\"");
        }
    if (!lacking.empty())
        return "缴费规则中没有" + std::string(city) + "的" + Joined(lacking) +
            "，无法计算：请在缴费规则文件 contribution-rules.json 的 " + std::string(city) +
            " 下加上；如本单位不缴纳，在其中写明 " + Joined(keys);
    return std::nullopt;
}

std::vector<Fund> RunFunds(const ContributionRules& rules, std::string_view city)
{
    std::vector<Fund> funds;
    for (const Fund fund : kFunds)
        if (!rules.Periods(city, fund).empty())
            funds.push_back(fund);
    return funds;
}

ComputedRun ComputeRun(const ContributionRules& rules, const RunInput& input,
                       std::vector<ledger::WageRow> rows)
{
    const std::vector<ledger::PayItem>& items = input.items;
    // Each row's `extra` must hold items.size() + 2 cells: the items, the contribution base at
    // baseAt, and the housing-fund base after it.
    const std::size_t baseAt = items.size();
    const std::vector<Fund> funds = RunFunds(rules, input.city);
    ComputedRun out;
    ledger::StoredRun& run = out.run;
    run.month = input.month;
    run.city = input.city;
    run.items = items;
    for (const Fund fund : funds)
        run.funds.emplace_back(FundKey(fund));
    run.pay.reserve(rows.size());
    run.figures.reserve(rows.size());
    bool rulesWarned = false;
    ledger::ColumnTotals totals(ledger::kPayAmountCount), itemTotals(items.size());
    try {
        for (ledger::WageRow& row : rows) {
            Sums sums;
            for (std::size_t i = 0; i < items.size(); ++i)
                sums.byKind[static_cast<std::size_t>(items[i].kind)] += row.extra[i].value_or(0);
            const __int128 taxFree = sums.byKind[static_cast<std::size_t>(PayItemKind::kTaxFree)];
            // After-tax items stay out of the gross. Earnings of 8,000.00, tax-free 500.00 and
            // deductions 200.00 give 8,300.00.
            const __int128 gross = sums.byKind[static_cast<std::size_t>(PayItemKind::kEarning)] + taxFree -
                sums.byKind[static_cast<std::size_t>(PayItemKind::kDeduction)];
            // The three checks come before any total is touched, so a refused row adds nothing to
            // the column sums. The first two also make sure the gross fits when it is cast to
            // Cents below.
            if (gross < 0) {
                out.bad.push_back({row.row, "", "扣发项目多于应发与免税项目之和，应发合计为负"});
                continue;
            }
            if (gross > money::kMaxMoney) {
                out.bad.push_back({row.row, "", "应发合计过大，超出可计算的范围"});
                continue;
            }
            // Earnings of 1,000.00, tax-free 3,000.00 and deductions 1,500.00 leave a gross of
            // 2,500.00, less than its own tax-free part.
            if (taxFree > gross) {
                out.bad.push_back(
                    {row.row, "", "免税项目多于应发合计（扣发之后），本期免税收入将大于本期收入"});
                continue;
            }
            ledger::RunFigures f;
            f.items.resize(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                f.items[i] = row.extra[i].value_or(0);
                itemTotals.Add(i, f.items[i]);
            }
            f.contributionBase = row.extra[baseAt].value_or(static_cast<Cents>(gross));
            // Falls back on the base settled just above, so the order matters: with both cells
            // empty, both bases are the gross. A 0 that was given is kept as 0.
            f.housingFundBase = row.extra[baseAt + 1].value_or(f.contributionBase);
            f.note = std::move(row.note);
            f.department = std::move(row.department);
            f.bankAccount = std::move(row.bankAccount);
            f.bankName = std::move(row.bankName);
            ledger::PayRow& pay = row; // its person, the tax sheet's columns the list had and its flags
            pay.amounts[ledger::kIncome] = static_cast<Cents>(gross);
            pay.amounts[ledger::kTaxFree] = static_cast<Cents>(taxFree);
            for (const Fund fund : funds) {
                const Contribution c =
                    rules.Compute(input.city, fund, input.month,
                                  fund == Fund::HousingFund ? f.housingFundBase : f.contributionBase,
                                  input.housingFundRate);
                f.employee.push_back(c.employee);
                f.employer.push_back(c.employer);
                // One warning is kept for the whole run; otherwise it could repeat for each person
                // and fund.
                if (!c.warning.empty() && !rulesWarned) {
                    out.warnings.push_back(c.warning);
                    rulesWarned = true;
                }
                if (fund == Fund::HousingFund)
                    run.housingFundRate = RateText(c.employeeRate);
                // Injury and maternity have no tax column, so their shares are kept only in
                // f.employee and f.employer.
                for (const auto& [taxFund, column] : kTaxColumns)
                    if (taxFund == fund)
                        pay.amounts[column] = c.employee;
            }
            // The totals must read the amounts before the row is moved away. `pay` and `figures`
            // grow together, so an index means the same person in both.
            totals.AddRow(pay.amounts);
            run.pay.push_back(std::move(pay));
            run.figures.push_back(std::move(f));
        }
    } catch (const ComputeError& e) {
        // The rows worked out so far stay in `out`, so a caller must look at `refused` before
        // using them.
        out.refused = e.what();
        return out;
    }
    // Each column's total stays within one amount, as the ledger's import holds a tax sheet to.
    if (const std::optional<std::size_t> over = totals.FirstOver())
        out.refused = ledger::ColumnTotalProblem(ledger::kPayAmountColumns[*over].heading);
    else if (const std::optional<std::size_t> item = itemTotals.FirstOver())
        out.refused = ledger::ColumnTotalProblem(items[*item].name);
    return out;
}

} // namespace payrun
