// The payroll run: the wage list read with the employer's pay items, each person's figures
// worked out, and the month stored; read back with the ledger's tax.
#include "ledger/PayrollRun.h"

#include <algorithm>
#include <array>
#include <utility>

#include "formats/Sheet.h"
#include "formats/RunReport.h"

namespace payrun {

namespace fs = std::filesystem;
using ledger::BadRow;
using ledger::ImportResult;
using ledger::ImportStatus;
using ledger::PayItemKind;

namespace {

ImportResult Refused(std::string message)
{
    ImportResult r;
    r.status = ImportStatus::kRefused;
    r.message = std::move(message);
    return r;
}

Month RulesMonth(ledger::YearMonth m) { return {m.year, m.month}; }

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
    std::array<__int128, 4> byKind{}; // by PayItemKind
};

// Every heading of the run's own figures: its report's columns with every fund and the annuity.
std::vector<std::string> RunHeadings()
{
    RunMonth every;
    every.funds.assign(std::begin(kFunds), std::end(kFunds));
    every.total.annuity = 1;
    std::vector<std::string> headings;
    for (RunColumn& column : RunColumns(every))
        headings.push_back(std::move(column.heading));
    return headings;
}

} // namespace

std::optional<std::string> PayItemProblem(std::string_view name)
{
    if (std::optional<std::string> problem = ledger::PayItemNameProblem(name))
        return problem;
    static const std::vector<std::string> taken = RunHeadings();
    if (std::find(taken.begin(), taken.end(), name) != taken.end())
        return "是工资计算结果的列名，不能用作工资项目：" + std::string(name);
    return std::nullopt;
}

void SetPayItems(ledger::Ledger& book, const std::vector<ledger::PayItem>& items)
{
    for (const ledger::PayItem& item : items)
        if (const std::optional<std::string> problem = PayItemProblem(item.name))
            throw ledger::LedgerError(*problem);
    book.SetPayItems(items);
}

PayItemsFile ReadPayItems(const fs::path& path)
{
    const ledger::Sheet sheet = ledger::ReadSheet(path);
    std::size_t header = sheet.size();
    std::size_t nameAt = 0, kindAt = 0;
    for (std::size_t r = 0; r < sheet.size() && header == sheet.size(); ++r) {
        std::optional<std::size_t> name, kind;
        for (std::size_t c = 0; c < sheet[r].size(); ++c) {
            const std::string heading = ledger::Heading(sheet[r][c]);
            if (heading == "项目" && !name)
                name = c;
            else if (heading == "类型" && !kind)
                kind = c;
        }
        if (name && kind) {
            header = r;
            nameAt = *name;
            kindAt = *kind;
        }
    }
    if (header == sheet.size())
        throw ledger::SheetError(path.string() + "：找不到标题行：没有哪一行同时有 项目 和 类型");
    PayItemsFile file;
    for (std::size_t r = header + 1; r < sheet.size(); ++r) {
        const ledger::Sheet::Row line = sheet[r];
        const std::string name = ledger::Heading(line[nameAt]);
        const std::string kindText = ledger::Heading(line[kindAt]);
        if (name.empty() && kindText.empty())
            continue;
        const std::size_t before = file.bad.size();
        if (const std::optional<std::string> problem = PayItemProblem(name))
            file.bad.push_back({line.number, "项目", *problem});
        for (const ledger::PayItem& earlier : file.items)
            if (earlier.name == name)
                file.bad.push_back({line.number, "项目", "与前面的项目重复：" + name});
        const std::optional<PayItemKind> kind = ledger::PayItemKindFromText(kindText);
        if (!kind)
            file.bad.push_back(
                {line.number, "类型", "应为 应发、免税、扣发 或 税后扣款：" + kindText.substr(0, 60)});
        if (file.bad.size() == before)
            file.items.push_back({name, *kind});
    }
    // Else a file saved before its rows were filled in would take every item away.
    if (file.items.empty() && file.bad.empty())
        throw ledger::SheetError(path.string() + "：标题行下没有数据");
    return file;
}

std::optional<std::string> HousingFundRateProblem(const ContributionRules& rules, std::string_view city,
                                                  Rate rate)
{
    const std::vector<Period>& periods = rules.Periods(city, Fund::HousingFund);
    if (periods.empty())
        return std::nullopt;
    const Period& newest = periods.back();
    if (rate < newest.employeeMin || rate > newest.employeeMax)
        return "住房公积金缴存比例 " + RateText(rate) + "% 不在" + std::string(city) + "的范围 " +
            RateText(newest.employeeMin) + "%～" + RateText(newest.employeeMax) + "% 内（" +
            MonthText(newest.from) + " 起）";
    return std::nullopt;
}

ImportResult RunPayroll(ledger::Ledger& book, ledger::YearMonth month, const ContributionRules& rules,
                        const fs::path& sheetPath, const ledger::ImportOptions& options)
{
    const ledger::Company company = book.ChosenCompany();
    const std::string who = company.taxId.empty() ? company.name : company.taxId + " " + company.name;
    if (company.city.empty())
        return Refused("扣缴单位 " + who +
                       " 未设城市，无法计算社保和公积金：请用 talvex-calc roster company set --tax-id ID "
                       "--city 城市 设定");
    std::optional<Rate> housingRate;
    if (const std::optional<std::string> text = book.HousingFundRate()) {
        housingRate = ParseRate(*text);
        if (!housingRate)
            return Refused("扣缴单位 " + who + " 的住房公积金缴存比例无法读取：" + *text);
    }
    std::vector<Fund> funds;
    for (const Fund fund : kFunds)
        if (!rules.Periods(company.city, fund).empty())
            funds.push_back(fund);
    const std::vector<std::string> cities = rules.Cities();
    if (std::find(cities.begin(), cities.end(), company.city) == cities.end())
        return Refused("缴费规则中没有" + company.city + "的数据");
    std::vector<std::string> lacking, keys;
    for (const auto& [fund, column] : kTaxColumns)
        if (rules.Periods(company.city, fund).empty() && rules.Applies(company.city, fund)) {
            lacking.emplace_back(FundName(fund));
            keys.push_back("\"" + std::string(FundKey(fund)) + "\": \"" + kNotApplicable + "\"");
        }
    if (!lacking.empty())
        return Refused("缴费规则中没有" + company.city + "的" + Joined(lacking) +
                       "，无法计算：请在缴费规则文件 contribution-rules.json 的 " + company.city +
                       " 下加上；如本单位不缴纳，在其中写明 " + Joined(keys));

    const std::vector<ledger::PayItem> items = book.PayItems();
    // Items stored before a name was refused would count twice, or be shown as another figure.
    for (const ledger::PayItem& item : items)
        if (const std::optional<std::string> problem = PayItemProblem(item.name))
            return Refused(
                "扣缴单位 " + who + " 的工资项目“" + item.name + "”不能用于计算：" + *problem +
                "。请先修改本单位的工资项目：talvex-calc payrun items --company ID --set 项目表.csv");
    std::vector<std::string> extra;
    for (const ledger::PayItem& item : items)
        extra.push_back(item.name);
    const std::size_t baseAt = extra.size();
    extra.emplace_back(ledger::kContributionBaseHeading);
    extra.emplace_back(ledger::kHousingFundBaseHeading);

    ledger::ParsedSheet<ledger::WageRow> parsed;
    try {
        const ledger::Sheet sheet = ledger::ReadSheet(sheetPath); // its messages name the file
        try {
            parsed = ledger::ParseWageList(sheet, extra);
        } catch (const ledger::SheetError& e) {
            return Refused(sheetPath.string() + "：" + e.what());
        }
    } catch (const ledger::SheetError& e) {
        return Refused(e.what());
    }
    if (!parsed.unknownColumns.empty())
        return Refused(sheetPath.string() + "：工资表有无法识别的列：" + Joined(parsed.unknownColumns) +
                       "。如是工资项目，请先加入本单位的工资项目：talvex-calc payrun items --company ID "
                       "--set 项目表.csv（列 项目、类型，类型为 应发、免税、扣发 或 税后扣款）");
    if (parsed.dataRows == 0)
        return Refused(sheetPath.string() + "：标题行下没有数据");

    ledger::StoredRun run;
    run.month = month;
    run.city = company.city;
    run.items = items;
    for (const Fund fund : funds)
        run.funds.emplace_back(FundKey(fund));
    run.pay.reserve(parsed.rows.size());
    run.figures.reserve(parsed.rows.size());
    std::vector<BadRow> bad = std::move(parsed.bad);
    // The list's own (rows it hides), then the first word on the city's rules.
    std::vector<std::string> warnings = std::move(parsed.warnings);
    bool rulesWarned = false;
    std::array<__int128, ledger::kPayAmountCount> totals{};
    std::vector<__int128> itemTotals(items.size());
    try {
        for (ledger::WageRow& row : parsed.rows) {
            Sums sums;
            for (std::size_t i = 0; i < items.size(); ++i)
                sums.byKind[static_cast<std::size_t>(items[i].kind)] += row.extra[i].value_or(0);
            const __int128 taxFree = sums.byKind[static_cast<std::size_t>(PayItemKind::kTaxFree)];
            const __int128 gross = sums.byKind[static_cast<std::size_t>(PayItemKind::kEarning)] + taxFree -
                sums.byKind[static_cast<std::size_t>(PayItemKind::kDeduction)];
            if (gross < 0) {
                bad.push_back({row.row, "", "扣发项目多于应发与免税项目之和，应发合计为负"});
                continue;
            }
            if (gross > money::kMaxMoney) {
                bad.push_back({row.row, "", "应发合计过大，超出可计算的范围"});
                continue;
            }
            if (taxFree > gross) {
                bad.push_back({row.row, "", "免税项目多于应发合计（扣发之后），本期免税收入将大于本期收入"});
                continue;
            }
            ledger::RunFigures f;
            f.items.resize(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                f.items[i] = row.extra[i].value_or(0);
                itemTotals[i] += f.items[i];
            }
            f.contributionBase = row.extra[baseAt].value_or(static_cast<Cents>(gross));
            f.housingFundBase = row.extra[baseAt + 1].value_or(f.contributionBase);
            f.note = std::move(row.note);
            ledger::PayRow& pay = row; // its person, the tax sheet's columns the list had and its flags
            pay.amounts[ledger::kIncome] = static_cast<Cents>(gross);
            pay.amounts[ledger::kTaxFree] = static_cast<Cents>(taxFree);
            for (const Fund fund : funds) {
                const Contribution c = rules.Compute(
                    company.city, fund, RulesMonth(month),
                    fund == Fund::HousingFund ? f.housingFundBase : f.contributionBase, housingRate);
                f.employee.push_back(c.employee);
                f.employer.push_back(c.employer);
                if (!c.warning.empty() && !rulesWarned) {
                    warnings.push_back(c.warning);
                    rulesWarned = true;
                }
                if (fund == Fund::HousingFund)
                    run.housingFundRate = RateText(c.employeeRate);
                for (const auto& [taxFund, column] : kTaxColumns)
                    if (taxFund == fund)
                        pay.amounts[column] = c.employee;
            }
            for (std::size_t a = 0; a < totals.size(); ++a)
                totals[a] += pay.amounts[a];
            run.pay.push_back(std::move(pay));
            run.figures.push_back(std::move(f));
        }
    } catch (const ComputeError& e) {
        return Refused(sheetPath.string() + "：" + e.what());
    }
    // Each column's total stays within one amount, as the ledger's import holds a tax sheet to.
    for (std::size_t a = 0; a < totals.size(); ++a)
        if (totals[a] > money::kMaxMoney)
            return Refused(sheetPath.string() + "：" + std::string(ledger::kPayAmountColumns[a].heading) +
                           " 的合计超过 " + money::FormatMoney(money::kMaxMoney, true) +
                           "，超出可计算的范围");
    for (std::size_t i = 0; i < items.size(); ++i)
        if (itemTotals[i] > money::kMaxMoney)
            return Refused(sheetPath.string() + "：" + items[i].name + " 的合计超过 " +
                           money::FormatMoney(money::kMaxMoney, true) + "，超出可计算的范围");
    ImportResult result = book.StoreRun(std::move(run), sheetPath, options, std::move(bad));
    result.warnings.insert(result.warnings.begin(), warnings.begin(), warnings.end());
    return result;
}

} // namespace payrun
