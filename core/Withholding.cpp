#include "core/Withholding.h"

#include "core/NumberFormat.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/TableText.h"

namespace iit {

namespace {

// A change of law is an edit here: the rows and the day they apply from.
constexpr std::array<TaxRow, 7> kAnnualRows{{
    {Yuan(36000), 3, Yuan(0)},
    {Yuan(144000), 10, Yuan(2520)},
    {Yuan(300000), 20, Yuan(16920)},
    {Yuan(420000), 25, Yuan(31920)},
    {Yuan(660000), 30, Yuan(52920)},
    {Yuan(960000), 35, Yuan(85920)},
    {kNoUpper, 45, Yuan(181920)},
}};

constexpr std::array<TaxRow, 7> kMonthlyRows{{
    {Yuan(3000), 3, Yuan(0)},
    {Yuan(12000), 10, Yuan(210)},
    {Yuan(25000), 20, Yuan(1410)},
    {Yuan(35000), 25, Yuan(2660)},
    {Yuan(55000), 30, Yuan(4410)},
    {Yuan(80000), 35, Yuan(7160)},
    {kNoUpper, 45, Yuan(15160)},
}};

// amount × rate %, half up to the cent; amount is not negative.
Cents PercentOf(Cents amount, int rate) { return (amount * rate + 50) / 100; }

// amount × the row's rate − its quick deduction; 0 without a row.
Cents TaxByRow(const TaxRow* row, Cents amount)
{
    return row ? PercentOf(amount, row->rate) - row->quickDeduction : 0;
}

} // namespace

const TaxTable kAnnualTaxTable{"2019-01-01", kAnnualRows};
const TaxTable kMonthlyTaxTable{"2019-01-01", kMonthlyRows};

const BasicDeductionRules kBasicDeductionRules{"2020-07-01", "2021-01-01", Yuan(60000)};

const AdditionalDeductionAmounts kAdditionalDeductions{
    "2023-01-01", Yuan(2000), Yuan(2000), Yuan(400), Yuan(1000), {Yuan(1500), Yuan(1100), Yuan(800)},
    Yuan(3000),   Yuan(1500),
};

std::optional<Cents> ParseMoney(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && decimals.empty()) || decimals.size() > 2)
        return std::nullopt;

    Cents value = 0;
    for (const std::string_view part : {whole, decimals}) {
        for (const char c : part) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
            if (value > kMaxMoney)
                return std::nullopt; // checked per digit, so never overflows
        }
    }
    for (std::size_t i = decimals.size(); i < 2; ++i)
        value *= 10;
    if (value > kMaxMoney)
        return std::nullopt;
    return negative ? -value : value;
}

std::string FormatMoney(Cents amount, bool thousands)
{
    // Through an unsigned magnitude, so the most negative value has one too.
    const std::uint64_t magnitude =
        amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    std::string text = std::to_string(magnitude / 100);
    const auto cents = static_cast<unsigned>(magnitude % 100);
    text += '.';
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    if (amount < 0)
        text.insert(0, 1, '-');
    return thousands ? GroupThousands(text) : text;
}

void CheckAmount(Cents amount)
{
    if (amount < 0 || amount > kMaxMoney)
        throw std::invalid_argument("amount out of range");
}

const TaxRow* FindTaxRow(const TaxTable& table, Cents amount, std::int64_t per)
{
    if (amount <= 0)
        return nullptr;
    for (const TaxRow& row : table.rows)
        if (row.upper == kNoUpper || amount <= row.upper * per)
            return &row;
    return nullptr;
}

Cents TaxOn(const TaxTable& table, Cents taxable, std::int64_t per)
{
    return TaxByRow(FindTaxRow(table, taxable, per), taxable);
}

Cents SeparateBonusTax(Cents bonus) { return TaxOn(kMonthlyTaxTable, bonus, 12); }

namespace {

Cents KeptOfBonus(Cents bonus) { return bonus - SeparateBonusTax(bonus); }

// The smallest bonus in lo..hi that keeps at least `target`; KeptOfBonus does not fall within
// one row, since no rate reaches 100 %. Nothing when even hi keeps less.
std::optional<Cents> FirstKeeping(Cents target, Cents lo, Cents hi)
{
    if (KeptOfBonus(hi) < target)
        return std::nullopt;
    while (lo < hi) {
        const Cents mid = lo + (hi - lo) / 2;
        if (KeptOfBonus(mid) >= target)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

std::optional<BonusDeadZone> FindBonusDeadZone(Cents bonus)
{
    CheckAmount(bonus);
    // The best a smaller bonus can do: within a row what is kept only grows, so it is at one of
    // the edges below.
    std::optional<BonusDeadZone> zone;
    for (const TaxRow& row : kMonthlyTaxTable.rows) {
        if (row.upper == kNoUpper || row.upper * 12 >= bonus)
            break;
        const Cents edge = row.upper * 12;
        const Cents keptAtEdge = KeptOfBonus(edge);
        if (!zone || keptAtEdge > zone->keptAtEdge)
            zone = BonusDeadZone{edge, keptAtEdge, 0, 0, 0};
    }
    const Cents kept = KeptOfBonus(bonus);
    if (!zone || kept >= zone->keptAtEdge)
        return std::nullopt;
    zone->kept = kept;
    zone->shortfall = zone->keptAtEdge - kept;
    // The first bonus past the edge that keeps as much again, row by row upwards.
    Cents lo = zone->edge + 1;
    for (const TaxRow& row : kMonthlyTaxTable.rows) {
        if (row.upper != kNoUpper && row.upper * 12 < lo)
            continue;
        // In the top row a bonus keeps at least 55 % of what it adds, so twice the gap is enough.
        const Cents hi =
            row.upper == kNoUpper ? lo + 2 * (zone->keptAtEdge - KeptOfBonus(lo)) + 100 : row.upper * 12;
        if (const std::optional<Cents> first = FirstKeeping(zone->keptAtEdge, lo, hi)) {
            zone->last = *first - 1;
            break;
        }
        lo = hi + 1;
    }
    return zone;
}

std::string DeadZoneText(const BonusDeadZone& zone, bool thousands)
{
    return "奖金处于多发少得区间（" + FormatMoney(zone.edge + 1, thousands) + "至" +
        FormatMoney(zone.last, thousands) + "）：税后比发" + FormatMoney(zone.edge, thousands) + "少" +
        FormatMoney(zone.shortfall, thousands);
}

BonusTax ComputeBonusTax(Cents bonus, Cents decemberTaxable)
{
    CheckAmount(bonus);
    BonusTax b;
    b.amount = bonus;
    b.separateTax = SeparateBonusTax(bonus);
    if (const TaxRow* row = FindTaxRow(kMonthlyTaxTable, bonus, 12)) {
        b.separateRate = row->rate;
        b.separateQuickDeduction = row->quickDeduction;
    }
    b.combinedTax = TaxOn(kAnnualTaxTable, decemberTaxable + bonus) - TaxOn(kAnnualTaxTable, decemberTaxable);
    b.lower = b.separateTax < b.combinedTax ? LowerBonusTax::kSeparate
        : b.combinedTax < b.separateTax     ? LowerBonusTax::kCombined
                                            : LowerBonusTax::kEqual;
    b.deadZone = FindBonusDeadZone(bonus);
    return b;
}

Cents CumulativeBasicDeduction(BasicDeduction deduction, int firstMonth, int month)
{
    switch (deduction) {
    case BasicDeduction::kMonthsEmployed:
        break;
    case BasicDeduction::kFirstWages:
        return kMonthlyAllowance * month;
    case BasicDeduction::kLowIncome:
        return kBasicDeductionRules.lowIncomeYear;
    }
    return kMonthlyAllowance * (month - firstMonth + 1);
}

WithholdingYear ComputeWithholding(int firstMonth, std::span<const MonthInput> months,
                                   std::optional<Cents> bonus, BasicDeduction deduction)
{
    if (firstMonth < 1 || firstMonth > 12)
        throw std::invalid_argument("first month out of range");
    if (deduction == BasicDeduction::kLowIncome && firstMonth != 1)
        throw std::invalid_argument("the 60,000 rule is for a year from January");
    if (months.size() != static_cast<std::size_t>(13 - firstMonth))
        throw std::invalid_argument("one input per month to December");
    for (const MonthInput& m : months) {
        CheckAmount(m.wage);
        CheckAmount(m.special);
        CheckAmount(m.additional);
        CheckAmount(m.other);
    }

    WithholdingYear year;
    year.months.reserve(months.size());
    MonthRow sums;
    Cents taxable = 0; // before showing it as 0 when the deductions reach the income
    for (std::size_t i = 0; i < months.size(); ++i) {
        const MonthInput& in = months[i];
        sums.cumulativeIncome += in.wage;
        sums.cumulativeAllowance =
            CumulativeBasicDeduction(deduction, firstMonth, firstMonth + static_cast<int>(i));
        sums.cumulativeSpecial += in.special;
        sums.cumulativeAdditional += in.additional;
        sums.cumulativeOther += in.other;
        taxable = sums.cumulativeIncome - sums.CumulativeDeductions();

        MonthRow row = sums;
        row.month = firstMonth + static_cast<int>(i);
        row.wage = in.wage;
        if (const TaxRow* r = FindTaxRow(kAnnualTaxTable, taxable)) {
            row.cumulativeTaxable = taxable;
            row.rate = r->rate;
            row.quickDeduction = r->quickDeduction;
            row.cumulativeTax = TaxByRow(r, taxable);
        }
        // What earlier months withheld, not their cumulative tax: a month that withheld
        // nothing refunded nothing either.
        row.tax = std::max<Cents>(0, row.cumulativeTax - year.totalTax);
        row.afterTax = in.wage - in.special - row.tax;
        year.totalTax += row.tax;
        year.totalAfterTax += row.afterTax;
        year.months.push_back(row);
    }
    if (bonus)
        year.bonus = ComputeBonusTax(*bonus, taxable);
    return year;
}

WithholdingYear ComputeWithholding(int firstMonth, const MonthInput& everyMonth, std::optional<Cents> bonus,
                                   BasicDeduction deduction)
{
    if (firstMonth < 1 || firstMonth > 12)
        throw std::invalid_argument("first month out of range");
    const std::vector<MonthInput> months(static_cast<std::size_t>(13 - firstMonth), everyMonth);
    return ComputeWithholding(firstMonth, months, bonus, deduction);
}

Cents SumAdditionalDeductions(const AdditionalDeductionChoice& choice)
{
    const AdditionalDeductionAmounts& a = kAdditionalDeductions;
    Cents sum = a.childEducation * std::max(choice.children, 0) + a.infantCare * std::max(choice.infants, 0);
    if (choice.continuingEducation)
        sum += a.continuingEducation;
    switch (choice.housing) {
    case Housing::kNone:
        break;
    case Housing::kLoanInterest:
        sum += a.housingLoanInterest;
        break;
    case Housing::kRentLargeCity:
        sum += a.rent[0];
        break;
    case Housing::kRentMediumCity:
        sum += a.rent[1];
        break;
    case Housing::kRentSmallCity:
        sum += a.rent[2];
        break;
    }
    switch (choice.elderly) {
    case ElderlyCare::kNone:
        break;
    case ElderlyCare::kOnlyChild:
        sum += a.elderlyCare;
        break;
    case ElderlyCare::kShared:
        sum += std::clamp<Cents>(choice.elderlyShare, 0, a.elderlyShareMax);
        break;
    }
    return sum;
}

const std::array<WithholdingColumn, 14> kWithholdingColumns{{
    {"month", "月份", CellKind::kMonth, [](const MonthRow& m) -> std::int64_t { return m.month; }, nullptr,
     true, true},
    {"income", "月工资", CellKind::kMoney, [](const MonthRow& m) { return m.wage; }, nullptr, false, true},
    {"cumulative_income", "累计收入", CellKind::kMoney, [](const MonthRow& m) { return m.cumulativeIncome; },
     nullptr, true, true},
    {"cumulative_allowance", "累计减除费用", CellKind::kMoney,
     [](const MonthRow& m) { return m.cumulativeAllowance; }, nullptr, true, false},
    {"cumulative_special", "累计专项扣除", CellKind::kMoney,
     [](const MonthRow& m) { return m.cumulativeSpecial; }, nullptr, true, false},
    {"cumulative_additional", "累计专项附加扣除", CellKind::kMoney,
     [](const MonthRow& m) { return m.cumulativeAdditional; }, nullptr, true, false},
    {"cumulative_other", "累计其他扣除", CellKind::kMoney,
     [](const MonthRow& m) { return m.cumulativeOther; }, nullptr, true, false},
    {"cumulative_deductions", "累计扣除合计", CellKind::kMoney,
     [](const MonthRow& m) { return m.CumulativeDeductions(); }, nullptr, false, true},
    {"cumulative_taxable", "累计应纳税所得额", CellKind::kMoney,
     [](const MonthRow& m) { return m.cumulativeTaxable; }, nullptr, true, true},
    {"rate", "税率", CellKind::kRate, [](const MonthRow& m) -> std::int64_t { return m.rate; }, nullptr, true,
     true},
    {"quick_deduction", "速算扣除数", CellKind::kMoney, [](const MonthRow& m) { return m.quickDeduction; },
     nullptr, true, true},
    {"cumulative_tax", "累计应纳税额", CellKind::kMoney, [](const MonthRow& m) { return m.cumulativeTax; },
     nullptr, true, true},
    {"tax", "本月预扣税额", CellKind::kMoney, [](const MonthRow& m) { return m.tax; },
     &WithholdingYear::totalTax, true, true},
    {"after_tax", "税后收入", CellKind::kMoney, [](const MonthRow& m) { return m.afterTax; },
     &WithholdingYear::totalAfterTax, true, true},
}};

const WithholdingColumn* FindWithholdingColumn(std::string_view key)
{
    for (const WithholdingColumn& column : kWithholdingColumns)
        if (column.key == key)
            return &column;
    return nullptr;
}

std::string CellText(const WithholdingColumn& column, const MonthRow& row, bool thousands)
{
    const std::int64_t value = column.value(row);
    switch (column.kind) {
    case CellKind::kMonth:
        return std::to_string(value) + "月";
    case CellKind::kRate:
        return std::to_string(value) + "%";
    case CellKind::kMoney:
        break;
    }
    return FormatMoney(value, thousands);
}

std::string TotalCellText(const WithholdingColumn& column, const WithholdingYear& year, bool thousands)
{
    if (column.kind == CellKind::kMonth)
        return "合计";
    return column.total ? FormatMoney(year.*column.total, thousands) : std::string();
}

std::vector<std::vector<std::string>> WithholdingTableCells(const WithholdingYear& year)
{
    std::vector<std::vector<std::string>> cells(year.months.size() + 2);
    for (const WithholdingColumn& column : kWithholdingColumns) {
        if (!column.inTable)
            continue;
        cells.front().emplace_back(column.heading);
        for (std::size_t i = 0; i < year.months.size(); ++i)
            cells[i + 1].push_back(CellText(column, year.months[i]));
        cells.back().push_back(TotalCellText(column, year));
    }
    return cells;
}

std::string WithholdingTableTsv(const WithholdingYear& year) { return TableTsv(WithholdingTableCells(year)); }

std::string WithholdingTableCsv(const WithholdingYear& year) { return TableCsv(WithholdingTableCells(year)); }

} // namespace iit
