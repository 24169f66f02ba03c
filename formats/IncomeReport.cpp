// The report's bonus, labour and one-off incomes' sections: their columns and their cells.
#include <cstdint>
#include <span>
#include <string>

#include "formats/Report.h"

namespace ledger {

namespace {

using Cell = SectionCell;

// Cells meet these columns by position alone, so the order here must stay that of BonusCells: four
// person cells, five amounts, the rate, four amounts, fourteen in all. A column added, dropped or
// moved here needs the same change there.
constexpr SectionColumn kBonusSection[] = {
    {"工号"},
    {"姓名"},
    {"证件类型"},
    {"证件号码"},
    {"全年一次性奖金额", Cell::kMoney},
    {"免税收入", Cell::kMoney},
    {"其他", Cell::kMoney},
    {"准予扣除的捐赠额", Cell::kMoney},
    {"应纳税所得额", Cell::kMoney},
    {"税率", Cell::kRate},
    {"速算扣除数", Cell::kMoney},
    {"应纳税额", Cell::kMoney},
    {"减免税额", Cell::kMoney},
    {"应扣缴税额", Cell::kMoney},
};

// Fifteen columns in the order LabourCells pushes them; 所得项目 is fifth, between the person and the
// amounts.
constexpr SectionColumn kLabourSection[] = {
    {"工号"},
    {"姓名"},
    {"证件类型"},
    {"证件号码"},
    {"所得项目"},
    {"收入", Cell::kMoney},
    {"免税收入", Cell::kMoney},
    {"扣除合计", Cell::kMoney}, // 商业健康保险, 税延养老保险, 其他, 允许扣除的税费
    {"减除费用", Cell::kMoney},
    {"应纳税所得额", Cell::kMoney}, // the 收入额
    {"税率", Cell::kRate},
    {"速算扣除数", Cell::kMoney},
    {"应纳税额", Cell::kMoney},
    {"减免税额", Cell::kMoney},
    {"应扣缴税额", Cell::kMoney},
};

// LumpCells fills this table and the next two, choosing by the line's kind which cells to push.
constexpr SectionColumn kSeveranceSection[] = {
    {"工号"},
    {"姓名"},
    {"证件类型"},
    {"证件号码"},
    {"收入", Cell::kMoney},
    {"免税收入", Cell::kMoney},
    {"应纳税所得额", Cell::kMoney},
    {"税率", Cell::kRate},
    {"速算扣除数", Cell::kMoney},
    {"应纳税额", Cell::kMoney},
    {"减免税额", Cell::kMoney},
    {"应扣缴税额", Cell::kMoney},
};

// 分摊年度数 isn't marked as money: LumpCells hands it over as text, and so a count of years stays out
// of the 合计 row.
constexpr SectionColumn kEarlyRetirementSection[] = {
    {"工号"},
    {"姓名"},
    {"证件类型"},
    {"证件号码"},
    {"收入", Cell::kMoney},
    {"分摊年度数"},
    {"每年应纳税所得额", Cell::kMoney}, // a year's share less 60,000
    {"税率", Cell::kRate},
    {"速算扣除数", Cell::kMoney},
    {"应纳税额", Cell::kMoney},
    {"减免税额", Cell::kMoney},
    {"应扣缴税额", Cell::kMoney},
};

// The earlier and year-to-date columns are also named in SumsToNothing; renaming one only here
// would bring it into the 合计 row's sums.
constexpr SectionColumn kEquitySection[] = {
    {"工号"},
    {"姓名"},
    {"证件类型"},
    {"证件号码"},
    {"收入", Cell::kMoney},
    {"本年此前股权激励收入", Cell::kMoney},
    {"本年累计应纳税所得额", Cell::kMoney},
    {"税率", Cell::kRate},
    {"速算扣除数", Cell::kMoney},
    {"本年累计应纳税额", Cell::kMoney},
    {"此前已扣缴税额", Cell::kMoney},
    {"应纳税额", Cell::kMoney},
    {"减免税额", Cell::kMoney},
    {"应扣缴税额", Cell::kMoney},
};

// The four text cells each section's row begins with. AddTotal counts on the second being the
// name's, where it puts its label.
std::vector<SectionValue> PersonCells(const IncomePerson& p)
{
    return {{p.employeeNumber}, {p.name}, {p.idType}, {p.idNumber}};
}

// The text stays empty: SectionCellText formats the cents on output, and AddTotal needs them as a
// number.
SectionValue Money(Cents cents) { return {{}, cents}; }

std::vector<SectionValue> BonusCells(const BonusLine& b)
{
    std::vector<SectionValue> row = PersonCells(b);
    const BonusTaxFigures& f = b.figures;
    for (const Cents c : {f.bonus, f.taxFree, f.other, f.donation, f.taxable})
        row.push_back(Money(c));
    // The rate is a number too, and its column's type makes it print as a percentage: 20 gives
    // "20%".
    row.push_back({{}, f.rate});
    for (const Cents c : {f.quickDeduction, f.taxDue, f.relief, f.tax})
        row.push_back(Money(c));
    return row;
}

std::vector<SectionValue> LabourCells(const LabourPayment& p)
{
    std::vector<SectionValue> row = PersonCells(p);
    row.push_back({p.kind});
    const LabourTaxFigures& f = p.figures;
    for (const Cents c : {f.income, f.taxFree, f.deductions, f.expense, f.incomeAmount})
        row.push_back(Money(c));
    row.push_back({{}, f.rate});
    for (const Cents c : {f.quickDeduction, f.taxDue, f.relief, f.tax})
        row.push_back(Money(c));
    return row;
}

std::vector<SectionValue> LumpCells(const LumpLine& l)
{
    std::vector<SectionValue> row = PersonCells(l);
    const LumpTaxFigures& f = l.figures;
    row.push_back(Money(f.income));
    if (l.kind == SheetKind::kSeverance)
        row.push_back(Money(f.exempt));
    if (l.kind == SheetKind::kEarlyRetirement)
        row.push_back({std::to_string(f.years)});
    if (l.kind == SheetKind::kEquity)
        row.push_back(Money(f.earlier));
    row.push_back(Money(f.taxable));
    row.push_back({{}, f.rate});
    row.push_back(Money(f.quickDeduction));
    if (l.kind == SheetKind::kEquity) {
        row.push_back(Money(f.taxTotal));
        row.push_back(Money(f.earlierTax));
    }
    for (const Cents c : {f.taxDue, f.relief, f.tax})
        row.push_back(Money(c));
    return row;
}

// The columns whose figures are each a row's own working, not amounts to add up: the quick
// deduction, and the one-off incomes' per-year and year-to-date figures.
bool SumsToNothing(std::string_view heading)
{
    // Compared as whole headings, which must match the section tables to the letter: 应纳税额 is
    // summed though 本年累计应纳税额 ends with it.
    for (const std::string_view own : {"速算扣除数", "每年应纳税所得额", "本年此前股权激励收入",
                                       "本年累计应纳税所得额", "本年累计应纳税额", "此前已扣缴税额"})
        if (heading == own)
            return true;
    return false;
}

// The 合计 row of a section: its money summed but what sums to nothing, like the rate. Sums of amounts each within range, a month's sheet being within range by its
// columns' totals.
void AddTotal(ReportSection& section)
{
    std::vector<SectionValue> total(section.columns.size());
    total[1].text = "合计";
    for (std::size_t c = 0; c < section.columns.size(); ++c) {
        if (section.columns[c].type == Cell::kText)
            continue;
        if (section.columns[c].type == Cell::kRate || SumsToNothing(section.columns[c].heading)) {
            // Marked empty rather than left at 0, which would print as "0%" or as a zero amount.
            total[c].empty = true;
            continue;
        }
        // Each row needs a cell for each column, or this reads past its end. The sums are in
        // cents: 1,000.00 and 250.50 give 100000 + 25050 = 125050.
        for (const std::vector<SectionValue>& row : section.rows)
            total[c].value += row[c].value;
    }
    // Added after the summing, so the total isn't among the rows it sums; a second call on the
    // same section would count it again.
    section.rows.push_back(std::move(total));
}

} // namespace

// Sections come in a fixed order: bonus, labour, severance, early retirement, equity. One without
// lines is left out, its 合计 row too, so a month with none of them gives an empty vector.
std::vector<ReportSection> ReportSections(const MonthReport& report)
{
    std::vector<ReportSection> sections;
    if (!report.bonus.empty()) {
        // The reference holds only until the vector grows, so nothing else may be added to it
        // while s is in use.
        ReportSection& s = sections.emplace_back(ReportSection{"全年一次性奖金收入", kBonusSection, {}});
        for (const BonusLine& b : report.bonus)
            s.rows.push_back(BonusCells(b));
        AddTotal(s);
    }
    if (!report.labour.empty()) {
        ReportSection& s = sections.emplace_back(ReportSection{"劳务报酬所得", kLabourSection, {}});
        for (const LabourPayment& p : report.labour)
            s.rows.push_back(LabourCells(p));
        AddTotal(s);
    }
    struct Lump {
        SheetKind kind;
        std::span<const SectionColumn> columns;
    };
    // The one-off incomes share one list, gone through once for each kind; a line of a kind not
    // named here would appear in no section.
    for (const Lump& kind : {Lump{SheetKind::kSeverance, kSeveranceSection},
                             Lump{SheetKind::kEarlyRetirement, kEarlyRetirementSection},
                             Lump{SheetKind::kEquity, kEquitySection}}) {
        ReportSection s{LumpKindText(kind.kind), kind.columns, {}};
        for (const LumpLine& l : report.lumps)
            if (l.kind == kind.kind)
                s.rows.push_back(LumpCells(l));
        if (s.rows.empty())
            continue;
        AddTotal(s);
        sections.push_back(std::move(s));
    }
    return sections;
}

std::string SectionCellText(const SectionColumn& column, const SectionValue& value)
{
    // Checked before the type, so a total's blank cell prints nothing whatever its column.
    if (value.empty)
        return {};
    switch (column.type) {
    case Cell::kText:
        return value.text;
    case Cell::kMoney:
        return iit::FormatMoney(value.value);
    case Cell::kRate:
        return std::to_string(value.value) + "%";
    }
    return {};
}

} // namespace ledger
