// Reading a month's bonus and labour sheets back, with their taxes, and a person's year of all
// three incomes with a preview of the annual settlement.
#include <algorithm>
#include <map>
#include <utility>

#include "store/IncomeTables.h"
#include "ledger/Ledger.h"
#include "store/RowCodec.h"
#include "store/Sql.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace sql;

namespace {

// The rows of the employer's months from..to (YYYYMM), or of one person's only.
struct RowFilter {
    std::int64_t company = 0;
    YearMonth from, to;
    std::int64_t person = 0; // 0: everyone
};

std::string RowsSql(std::string_view table, std::string_view columns, const RowFilter& filter)
{
    return "SELECT p.id_type, p.id_number, p.name, r.employee_number, r.month, r.person" +
        std::string(columns) + " FROM " + std::string(table) +
        " r JOIN people p ON p.id = r.person WHERE r.company = ? AND r.month BETWEEN ? AND ?" +
        (filter.person != 0 ? " AND r.person = ?" : "") + " ORDER BY r.month, r.line";
}

template <std::size_t N> std::string AmountList(const std::array<AmountColumn, N>& amounts)
{
    std::string list;
    for (const AmountColumn& c : amounts)
        list += ", r." + std::string(c.key);
    return list;
}

void BindFilter(Statement& rows, const RowFilter& filter)
{
    rows.Bind(1, filter.company).Bind(2, IncomeMonthKey(filter.from)).Bind(3, IncomeMonthKey(filter.to));
    if (filter.person != 0)
        rows.Bind(4, filter.person);
}

void ReadPerson(const Statement& row, IncomePerson& out)
{
    out.idType = row.Text(0);
    out.idNumber = row.Text(1);
    out.name = row.Text(2);
    out.employeeNumber = row.Text(3);
}

// Amounts from column `first` on, as the import kept them within range.
template <std::size_t N> std::array<Cents, N> AmountsOf(const Statement& row, int first, const fs::path& path)
{
    std::array<Cents, N> amounts{};
    for (std::size_t a = 0; a < N; ++a) {
        amounts[a] = row.Int(first + static_cast<int>(a));
        if (amounts[a] < 0 || amounts[a] > iit::kMaxMoney)
            throw LedgerError(Described(path) + " 已损坏（有一行的金额无法读取）");
    }
    return amounts;
}

std::vector<BonusLine> ReadBonus(Connection* db, const fs::path& path, const RowFilter& filter)
{
    Statement rows(db, RowsSql("bonus_rows", AmountList(kBonusColumns), filter), path);
    BindFilter(rows, filter);
    std::vector<BonusLine> out;
    while (rows.Step()) {
        BonusLine& line = out.emplace_back();
        ReadPerson(rows, line);
        line.month = IncomeMonthOfKey(rows.Int(4));
        line.figures = BonusTaxOf(AmountsOf<kBonusAmountCount>(rows, 6, path));
    }
    return out;
}

// A person's rows of one 所得项目 in one month are one payment (公告2018年第61号: 一次): their
// amounts are added before the tax, in the order of the payment's first row.
std::vector<LabourPayment> ReadLabour(Connection* db, const fs::path& path, const RowFilter& filter)
{
    Statement rows(db, RowsSql("labour_rows", ", r.kind" + AmountList(kLabourColumns), filter), path);
    BindFilter(rows, filter);
    std::vector<LabourPayment> out;
    std::vector<std::array<Cents, kLabourAmountCount>> sums;
    std::map<std::tuple<std::int64_t, std::int64_t, std::string>, std::size_t> paymentOf;
    while (rows.Step()) {
        const auto [at, isNew] =
            paymentOf.try_emplace({rows.Int(4), rows.Int(5), std::string(rows.Text(6))}, out.size());
        if (isNew) {
            LabourPayment& payment = out.emplace_back();
            ReadPerson(rows, payment);
            payment.month = IncomeMonthOfKey(rows.Int(4));
            payment.kind = rows.Text(6);
            sums.emplace_back();
        }
        const std::array<Cents, kLabourAmountCount> amounts = AmountsOf<kLabourAmountCount>(rows, 7, path);
        for (std::size_t a = 0; a < kLabourAmountCount; ++a)
            sums[at->second][a] += amounts[a];
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::optional<iit::PaymentKind> kind = LabourKind(out[i].kind);
        if (!kind || std::any_of(sums[i].begin(), sums[i].end(), [](Cents c) { return c > iit::kMaxMoney; }))
            throw LedgerError(Described(path) + " 已损坏（有一笔劳务报酬无法计算）");
        out[i].figures = LabourTaxOf(*kind, sums[i]);
    }
    return out;
}

} // namespace

bool Ledger::HasSheet(YearMonth month, SheetKind kind) const
{
    if (kind == SheetKind::kWages) {
        Statement has(db_, "SELECT 1 FROM months WHERE month = ?", path_);
        return has.Bind(1, codec::MonthKey(CompanyId(), month)).Step();
    }
    Statement has(db_, "SELECT 1 FROM income_sheets WHERE company = ? AND month = ? AND kind = ?", path_);
    return has.Bind(1, CompanyId()).Bind(2, IncomeMonthKey(month)).Bind(3, IncomeSheetKey(kind)).Step();
}

std::vector<YearMonth> Ledger::IncomeSheetMonths() const
{
    Statement all(db_, "SELECT DISTINCT month FROM income_sheets WHERE company = ? ORDER BY month", path_);
    all.Bind(1, CompanyId());
    std::vector<YearMonth> months;
    while (all.Step())
        months.push_back(IncomeMonthOfKey(all.Int(0)));
    return months;
}

std::vector<BonusLine> Ledger::MonthBonus(YearMonth month) const
{
    return ReadBonus(db_, path_, {CompanyId(), month, month});
}

std::vector<LabourPayment> Ledger::MonthLabour(YearMonth month) const
{
    return ReadLabour(db_, path_, {CompanyId(), month, month});
}

void Ledger::AddYearBonus(int year, std::int64_t person, iit::WithholdingYear& wages) const
{
    const std::vector<BonusLine> bonus = ReadBonus(db_, path_, {CompanyId(), {year, 1}, {year, 12}, person});
    if (bonus.empty() || wages.months.empty())
        return;
    const iit::MonthRow& last = wages.months.back();
    wages.bonus = iit::ComputeBonusTax(bonus.front().figures.taxable,
                                       last.cumulativeIncome - last.CumulativeDeductions());
}

std::optional<PersonIncomeYear> Ledger::PersonIncomes(int year, std::string_view idNumber) const
{
    Statement find(db_, "SELECT id FROM people WHERE company = ? AND id_number = ?", path_);
    if (!find.Bind(1, CompanyId()).Bind(2, idNumber).Step())
        return std::nullopt;
    const RowFilter filter{CompanyId(), {year, 1}, {year, 12}, find.Int(0)};
    PersonIncomeYear out;
    out.wages = PersonYear(year, idNumber);
    out.bonus = ReadBonus(db_, path_, filter);
    out.labour = ReadLabour(db_, path_, filter);
    if (!out.wages && out.bonus.empty() && out.labour.empty())
        return std::nullopt;

    // The settlement as this employer's figures give it: December's (or the last month's)
    // cumulative wages and deductions, the labour payments less what came off them, and the
    // bonus taxed on its own. Only what was withheld here counts as prepaid.
    iit::AnnualInput& in = out.settlementInput;
    if (out.wages && !out.wages->months.empty()) {
        const iit::MonthRow& last = out.wages->months.back();
        in.wages = last.cumulativeIncome;
        in.special = last.cumulativeSpecial;
        in.additional = last.cumulativeAdditional;
        in.other = last.cumulativeOther;
        in.prepaid = last.withheldBefore + last.tax;
    }
    for (const LabourPayment& p : out.labour) {
        in.labour += p.figures.income - p.figures.taxFree;
        in.other += p.figures.deductions;
        in.prepaid += p.figures.tax;
    }
    for (const BonusLine& b : out.bonus)
        in.bonus += b.figures.taxable;
    const auto clamp = [](Cents& c) { c = std::clamp<Cents>(c, 0, iit::kMaxMoney); };
    for (Cents* c : {&in.wages, &in.labour, &in.bonus, &in.special, &in.additional, &in.other, &in.prepaid})
        clamp(*c);
    out.settlement = iit::ComputeAnnualSettlement(in);
    return out;
}

} // namespace ledger
