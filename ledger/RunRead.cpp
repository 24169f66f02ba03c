// A run's month read back: the stored figures, the ledger's tax, and what follows from them.
#include <cstdint>
#include <numeric>
#include <optional>

#include "ledger/PayrollRun.h"

#include "core/TextIndex.h"

namespace payrun {

namespace {

void AddTo(std::vector<Cents>& sum, const std::vector<Cents>& values)
{
    sum.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        sum[i] += values[i];
}

void AddTo(RunPerson& total, const RunPerson& p)
{
    AddTo(total.items, p.items);
    AddTo(total.employee, p.employee);
    AddTo(total.employer, p.employer);
    for (Cents RunPerson::*amount :
         {&RunPerson::gross, &RunPerson::taxFree, &RunPerson::contributionBase, &RunPerson::housingFundBase,
          &RunPerson::specialDeduction, &RunPerson::annuity, &RunPerson::tax, &RunPerson::afterTaxDeductions,
          &RunPerson::net, &RunPerson::employerCost})
        total.*amount += p.*amount;
    for (std::size_t a = 0; a < total.taxSheet.size(); ++a)
        total.taxSheet[a] += p.taxSheet[a];
}

} // namespace

RunMonth ReadRun(const ledger::Ledger& book, ledger::YearMonth month)
{
    std::optional<ledger::StoredRun> stored = book.ReadStoredRun(month);
    const ledger::MonthReport report = book.Report(month); // throws when the month is not there
    if (!stored)
        throw ledger::LedgerError(ledger::YearMonthText(month) +
                                  " 月的数据是从个税工资表导入的，不是工资表计算的");
    return ReadRun(book, std::move(*stored), report);
}

RunMonth ReadRun(const ledger::Ledger& book, ledger::StoredRun stored, const ledger::MonthReport& report)
{
    const ledger::YearMonth month = report.month;
    if (stored.pay.size() != report.people.size())
        throw ledger::LedgerError("账本 " + book.Path().string() + " 已损坏（工资表与个税数据的人数不符）");
    RunMonth run;
    run.month = month;
    run.company = book.ChosenCompany();
    run.city = stored.city;
    run.housingFundRate = stored.housingFundRate;
    run.items = stored.items;
    for (const std::string& key : stored.funds) {
        const std::optional<Fund> fund = FundFromKey(key);
        if (!fund)
            throw ledger::LedgerError("账本 " + book.Path().string() + " 已损坏（无法识别的险种 " + key +
                                      "）");
        run.funds.push_back(*fund);
    }
    // The report's tax joins the run's lines by person (证件号码), whatever order either comes in.
    ledger::TextIndex taxOf(report.people.size());
    for (std::size_t i = 0; i < report.people.size(); ++i)
        taxOf.Emplace(report.people[i].idNumber, static_cast<std::uint32_t>(i));
    run.people.reserve(stored.pay.size());
    run.total.name = "合计";
    for (std::size_t i = 0; i < stored.pay.size(); ++i) {
        ledger::PayRow& pay = stored.pay[i];
        const std::uint32_t* at = taxOf.Find(pay.idNumber);
        if (!at)
            throw ledger::LedgerError("账本 " + book.Path().string() +
                                      " 已损坏（工资表与个税数据的人员不符）");
        ledger::RunFigures& f = stored.figures[i];
        const ledger::NetPay net = ledger::NetPayOf(stored.items, pay, f, report.people[*at].tax);
        RunPerson& p = run.people.emplace_back();
        p.employeeNumber = std::move(pay.employeeNumber);
        p.name = std::move(pay.name);
        p.idType = std::move(pay.idType);
        p.idNumber = std::move(pay.idNumber);
        p.items = std::move(f.items);
        p.gross = pay.amounts[ledger::kIncome];
        p.taxFree = pay.amounts[ledger::kTaxFree];
        p.contributionBase = f.contributionBase;
        p.housingFundBase = f.housingFundBase;
        p.employee = std::move(f.employee);
        p.employer = std::move(f.employer);
        p.specialDeduction = pay.amounts[ledger::kPension] + pay.amounts[ledger::kMedical] +
            pay.amounts[ledger::kUnemployment] + pay.amounts[ledger::kHousingFund];
        p.annuity = pay.amounts[ledger::kAnnuity];
        p.tax = net.tax;
        p.afterTaxDeductions = net.afterTax;
        const Cents employerTotal = std::accumulate(p.employer.begin(), p.employer.end(), Cents{0});
        p.net = net.net;
        p.employerCost = p.gross + employerTotal;
        p.taxSheet = pay.amounts;
        p.lowIncome = pay.lowIncome;
        p.firstWages = pay.firstWages;
        p.department = std::move(f.department);
        p.bankAccount = std::move(f.bankAccount);
        p.bankName = std::move(f.bankName);
        AddTo(run.total, p);
    }
    run.total.items.resize(run.items.size());
    run.total.employee.resize(run.funds.size());
    run.total.employer.resize(run.funds.size());
    return run;
}

} // namespace payrun
