// The month's sources of incomes and of people paid.
#include "ledger/MonthIncomes.h"

namespace ledger {

std::vector<LedgerIncome> MonthIncomes(const Ledger& book, YearMonth month)
{
    const MonthReport report = book.Report(month);
    std::vector<LedgerIncome> incomes = WageIncomes(report, book.MonthSheet(month));
    // A bonus, a labour payment or a one-off income files its amount as 本期收入 and its tax as 应补(退)税额; the
    // client's other columns mean nothing for it, so they are not compared.
    const auto add = [&](const IncomePerson& who, std::string_view income, Cents amount, Cents tax) {
        LedgerIncome& one = incomes.emplace_back();
        one.idNumber = who.idNumber;
        one.name = who.name;
        one.income = std::string(income);
        one.amounts[kReturnIncome] = amount;
        one.amounts[kReturnTaxToPay] = tax;
    };
    for (const BonusLine& bonus : report.bonus)
        add(bonus, kBonusIncome, bonus.figures.bonus, bonus.figures.tax);
    for (const LabourPayment& labour : report.labour)
        add(labour, labour.kind, labour.figures.income, labour.figures.tax);
    // A one-off income by its kind's name, as the client's 所得项目 gives it.
    for (const LumpLine& lump : report.lumps)
        add(lump, LumpKindText(lump.kind), lump.figures.income, lump.figures.tax);
    return incomes;
}

std::vector<Person> PaidInMonth(const Ledger& book, YearMonth month)
{
    std::vector<Person> paid;
    for (PayRow& row : book.MonthSheet(month))
        paid.push_back(std::move(static_cast<Person&>(row)));
    const auto add = [&](const IncomePerson& who) {
        Person& one = paid.emplace_back();
        one.employeeNumber = who.employeeNumber;
        one.name = who.name;
        one.idType = who.idType;
        one.idNumber = who.idNumber;
    };
    for (const BonusLine& bonus : book.MonthBonus(month))
        add(bonus);
    for (const LabourPayment& labour : book.MonthLabour(month))
        add(labour);
    for (const LumpLine& lump : book.MonthLumps(month))
        add(lump);
    return paid;
}

} // namespace ledger
