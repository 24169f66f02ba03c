// talvex-calc roster person: the wages' months as the withholding page shows a year, the bonus,
// the labour payments and the one-off incomes beside them, and the annual settlement (年度汇算) they come to as this
// employer paid and withheld them: what `talvex-calc annual` gives for those figures.
#include "cli/RosterPerson.h"

#include <charconv>
#include <string>
#include <vector>

#include "cli/Output.h"
#include "core/TableText.h"
#include "core/WithholdingColumns.h"

namespace cli {

namespace {

using iit::FormatMoney;

int Year(const Options& options)
{
    const std::string text = options.Value("year").value_or("");
    int year = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || year < 1000 ||
        year > 9999)
        throw UsageError{"person needs --year YYYY"};
    return year;
}

std::string MonthJson(const iit::MonthRow& m)
{
    JsonObject object;
    object.AddNumber("month", m.month);
    for (const iit::WithholdingColumn* figure : iit::WithholdingColumnsIn(iit::kLedgerReport)) {
        const std::string value = iit::DataText(*figure, m);
        if (iit::IsJsonNumber(*figure))
            object.AddJson(figure->key, value);
        else
            object.Add(figure->key, value);
    }
    return object.Text();
}

std::string SettlementJson(const iit::AnnualSettlement& s)
{
    return JsonObject()
        .Add("income", FormatMoney(s.income))
        .Add("income_amount", FormatMoney(s.incomeAmount))
        .Add("deductions", FormatMoney(s.deductions))
        .Add("taxable", FormatMoney(s.taxable))
        .AddNumber("rate", s.rate)
        .Add("quick_deduction", FormatMoney(s.quickDeduction))
        .Add("tax", FormatMoney(s.tax))
        .Add("bonus_tax", FormatMoney(s.bonusTax))
        .Add("prepaid", FormatMoney(s.prepaid))
        .Add("balance", FormatMoney(s.balance))
        .Add("filing", iit::FilingKey(s.filing))
        .Text();
}

std::string Json(const ledger::PersonIncomeYear& y, std::string_view idNumber, int year)
{
    JsonObject out;
    out.Add("id_number", idNumber).AddNumber("year", year);
    if (y.wages) {
        std::vector<std::string> months;
        for (const iit::MonthRow& m : y.wages->months)
            months.push_back(MonthJson(m));
        out.AddJson("wages",
                    JsonObject()
                        .AddJson("months", JsonArray(months))
                        .Add("total_tax", FormatMoney(y.wages->totalTax))
                        .Text());
    } else {
        out.AddJson("wages", "null");
    }
    std::vector<std::string> bonus, labour;
    for (const ledger::BonusLine& b : y.bonus)
        bonus.push_back(JsonObject()
                            .Add("month", ledger::YearMonthText(b.month))
                            .Add("bonus", FormatMoney(b.figures.bonus))
                            .Add("exempt", FormatMoney(b.figures.taxFree))
                            .Add("tax", FormatMoney(b.figures.tax))
                            .Text());
    for (const ledger::LabourPayment& p : y.labour)
        labour.push_back(JsonObject()
                             .Add("month", ledger::YearMonthText(p.month))
                             .Add("kind", p.kind)
                             .Add("income", FormatMoney(p.figures.income))
                             .Add("income_amount", FormatMoney(p.figures.incomeAmount))
                             .Add("tax", FormatMoney(p.figures.tax))
                             .Text());
    out.AddJson("bonus", JsonArray(bonus)).AddJson("labour", JsonArray(labour));
    // Only a year with one-off incomes has their key: every other year reads as before.
    if (!y.lumps.empty()) {
        std::vector<std::string> lumps;
        for (const ledger::LumpLine& l : y.lumps)
            lumps.push_back(JsonObject()
                                .Add("month", ledger::YearMonthText(l.month))
                                .Add("kind", ledger::LumpKindKey(l.kind))
                                .Add("income", FormatMoney(l.figures.income))
                                .Add("exempt", FormatMoney(l.figures.exempt))
                                .Add("taxable", FormatMoney(l.figures.taxable))
                                .Add("tax", FormatMoney(l.figures.tax))
                                .Text());
        out.AddJson("lumps", JsonArray(lumps));
    }
    out.AddJson("settlement", SettlementJson(y.settlement));
    return out.Text() + "\n";
}

std::string Text(const ledger::PersonIncomeYear& y)
{
    std::string out;
    if (y.wages)
        out += "正常工资薪金所得\n" + iit::WithholdingTableTsv(*y.wages);
    if (!y.bonus.empty()) {
        TableCells cells = {{"月份", "全年一次性奖金额", "免税收入", "应纳税所得额", "税率", "应扣缴税额"}};
        for (const ledger::BonusLine& b : y.bonus)
            cells.push_back({ledger::YearMonthText(b.month), FormatMoney(b.figures.bonus),
                             FormatMoney(b.figures.taxFree), FormatMoney(b.figures.taxable),
                             std::to_string(b.figures.rate) + "%", FormatMoney(b.figures.tax)});
        out += (out.empty() ? "" : "\n") + std::string("全年一次性奖金收入\n") + TableTsv(cells);
    }
    if (!y.labour.empty()) {
        TableCells cells = {{"月份", "所得项目", "收入", "应纳税所得额", "税率", "应扣缴税额"}};
        for (const ledger::LabourPayment& p : y.labour)
            cells.push_back({ledger::YearMonthText(p.month), p.kind, FormatMoney(p.figures.income),
                             FormatMoney(p.figures.incomeAmount), std::to_string(p.figures.rate) + "%",
                             FormatMoney(p.figures.tax)});
        out += (out.empty() ? "" : "\n") + std::string("劳务报酬所得\n") + TableTsv(cells);
    }
    if (!y.lumps.empty()) {
        TableCells cells = {{"月份", "所得项目", "收入", "免税收入", "应纳税所得额", "税率", "应扣缴税额"}};
        for (const ledger::LumpLine& l : y.lumps)
            cells.push_back({ledger::YearMonthText(l.month), std::string(ledger::LumpKindText(l.kind)),
                             FormatMoney(l.figures.income), FormatMoney(l.figures.exempt),
                             FormatMoney(l.figures.taxable), std::to_string(l.figures.rate) + "%",
                             FormatMoney(l.figures.tax)});
        out += (out.empty() ? "" : "\n") + std::string("单独计税的一次性收入\n") + TableTsv(cells);
    }
    const iit::AnnualSettlement& s = y.settlement;
    const TableCells settlement = {
        {"综合所得收入", FormatMoney(s.income)},
        {"收入额", FormatMoney(s.incomeAmount)},
        {"减除费用及扣除", FormatMoney(s.deductions)},
        {"应纳税所得额", FormatMoney(s.taxable)},
        {"税率", std::to_string(s.rate) + "%"},
        {"速算扣除数", FormatMoney(s.quickDeduction)},
        {"应纳税额", FormatMoney(s.tax)},
        {"全年一次性奖金单独计税", FormatMoney(s.bonusTax)},
        {"已预缴税额", FormatMoney(s.prepaid)},
        {"应补（退）税额", FormatMoney(s.balance)},
        {"汇算结果", std::string(iit::FilingText(s.filing))},
    };
    return out + "\n年度汇算预览（仅本单位所得）\n" + TableTsv(settlement);
}

} // namespace

int RosterPerson(const Options& options, const ledger::Ledger& book)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"person takes no sheet"};
    for (const char* name : {"month", "replace", "output", "kind"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with person"};
    const std::optional<std::string> id = options.Value("id");
    if (!id || id->empty())
        throw UsageError{"person needs --id ID_NUMBER"};
    const int year = Year(options);
    const bool json = JsonFormat(options);
    const std::optional<ledger::PersonIncomeYear> y = book.PersonIncomes(year, *id);
    if (!y) {
        Complain("roster", "证件号码 " + Quoted(*id) + " 在 " + std::to_string(year) + " 年没有记录");
        return kExitFailed;
    }
    Write(json ? Json(*y, *id, year) : Text(*y));
    return kExitOk;
}

} // namespace cli
