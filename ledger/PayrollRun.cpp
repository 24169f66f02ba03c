// The payroll run: the wage list read with the employer's pay items, each person's figures
// worked out (RunCompute.h), and the month stored.
#include "ledger/PayrollRun.h"

#include <algorithm>
#include <array>
#include <utility>

#include "formats/Sheet.h"
#include "formats/RunReport.h"
#include "payroll/RunCompute.h"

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

template <class Texts> std::string Joined(const Texts& texts)
{
    std::string list;
    for (const auto& t : texts)
        list.append(list.empty() ? "" : "、").append(t);
    return list;
}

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
    if (const std::optional<std::string> problem = CityRulesProblem(rules, company.city))
        return Refused(*problem);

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

    // The list's own warnings (rows it hides), then the first word on the city's rules.
    ComputedRun computed =
        ComputeRun(rules, {month, company.city, housingRate, items}, std::move(parsed.rows));
    if (computed.refused)
        return Refused(sheetPath.string() + "：" + *computed.refused);
    std::vector<BadRow> bad = std::move(parsed.bad);
    bad.insert(bad.end(), computed.bad.begin(), computed.bad.end());
    std::vector<std::string> warnings = std::move(parsed.warnings);
    warnings.insert(warnings.end(), computed.warnings.begin(), computed.warnings.end());
    ImportResult result = book.StoreRun(std::move(computed.run), sheetPath, options, std::move(bad));
    result.warnings.insert(result.warnings.begin(), warnings.begin(), warnings.end());
    return result;
}

} // namespace payrun
