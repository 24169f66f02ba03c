// Reading a month's bonus and labour sheets back, with their taxes, and a person's year of all
// three incomes with a preview of the annual settlement.
#include <algorithm>
#include <map>
#include <utility>

#include "store/IncomeTables.h"
#include "ledger/Ledger.h"
#include "store/IncomeRows.h"
#include "store/PayRows.h"
#include "store/Sql.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace sql;

namespace {

using store::IncomeFilter;

std::vector<BonusLine> ReadBonus(Connection* db, const fs::path& path, const IncomeFilter& filter)
{
    std::vector<BonusLine> out;
    for (store::StoredBonus& row : store::IncomeRows(db, path).Bonus(filter)) {
        BonusLine& line = out.emplace_back();
        static_cast<IncomePerson&>(line) = std::move(row);
        line.month = row.month;
        line.figures = BonusTaxOf(row.amounts);
    }
    return out;
}

// A person's rows of one 所得项目 in one month are one payment (公告2018年第61号: 一次): their
// amounts are added before the tax, in the order of the payment's first row.
std::vector<LabourPayment> ReadLabour(Connection* db, const fs::path& path, const IncomeFilter& filter)
{
    std::vector<LabourPayment> out;
    std::vector<std::array<Cents, kLabourAmountCount>> sums;
    std::map<std::tuple<std::int64_t, std::int64_t, std::string>, std::size_t> paymentOf;
    for (store::StoredLabour& row : store::IncomeRows(db, path).Labour(filter)) {
        const auto [at, isNew] =
            paymentOf.try_emplace({IncomeMonthKey(row.month), row.person, row.kind}, out.size());
        if (isNew) {
            LabourPayment& payment = out.emplace_back();
            payment.month = row.month;
            payment.kind = row.kind;
            static_cast<IncomePerson&>(payment) = std::move(row);
            sums.emplace_back();
        }
        for (std::size_t a = 0; a < kLabourAmountCount; ++a)
            sums[at->second][a] += row.amounts[a];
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
    if (kind == SheetKind::kWages)
        return store::PayRows(db_, path_).Has(CompanyId(), month);
    return store::IncomeRows(db_, path_).Has(CompanyId(), month, kind);
}

std::vector<YearMonth> Ledger::IncomeSheetMonths() const
{
    return store::IncomeRows(db_, path_).Months(CompanyId());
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
    const IncomeFilter filter{CompanyId(), {year, 1}, {year, 12}, find.Int(0)};
    PersonIncomeYear out;
    out.wages = PersonYear(year, idNumber);
    out.bonus = ReadBonus(db_, path_, filter);
    out.labour = ReadLabour(db_, path_, filter);
    // Taxed on their own: listed in the year, but no part of the settlement.
    out.lumps = ReadLumps({year, 1}, {year, 12}, filter.person);
    if (!out.wages && out.bonus.empty() && out.labour.empty() && out.lumps.empty())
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
