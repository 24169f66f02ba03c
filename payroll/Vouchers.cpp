/*
 * Builds the accounting vouchers of a month's payroll run. PostingsOf splits each person over
 * departments and sums the amounts per department and for the month. PayrollVouchers posts these
 * sums as up to four vouchers, the accruals of wages, social insurance and housing fund and then
 * the payment, through one VoucherMaker that needs Start, the lines and Finish in that order for
 * each. A bad department cell, a missing account or an unbalanced voucher throws VoucherError, so
 * no partial list is returned.
 */
#include "payroll/Vouchers.h"

#include <algorithm>

#include "core/Money.h"
#include "payroll/Departments.h"

namespace payrun {

namespace {

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table.
int DaysIn(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string PersonText(const RunPerson& person)
{
    return person.employeeNumber.empty() ? person.name
                                         : person.name + "（工号 " + person.employeeNumber + "）";
}

// The result refers to the caller's own buffer, so it can be looped over after the return, but the
// next call with that buffer overwrites it. A cell with a problem throws, naming the person.
const std::vector<DepartmentShare>& SharesOf(const RunPerson& person, std::vector<DepartmentShare>& shares)
{
    DepartmentsCell cell = ParseDepartments(person.department);
    if (!cell.problem.empty())
        throw VoucherError(PersonText(person) + "的部门" + "「" + person.department + "」有误：" +
                           cell.problem);
    shares = std::move(cell.shares);
    return shares;
}

// What the vouchers post, per department (in RunDepartments' order) and for the month.
struct Postings {
    std::vector<std::string> departments;
    std::vector<Cents> wages, social, housing; // per department: 应发合计, the employer's shares
    // Summed from whole persons, while the vectors above come from the split parts. The balance
    // check in Finish therefore compares the two: a cent lost in a split leaves an accrual voucher
    // unbalanced.
    Cents gross = 0, socialCost = 0, housingCost = 0;
    Cents socialWithheld = 0, housingWithheld = 0, annuity = 0, tax = 0, afterTax = 0, net = 0;
};

Postings PostingsOf(const RunMonth& run)
{
    Postings p;
    std::vector<DepartmentShare> shares;
    const auto housing = [&](std::size_t fund) { return run.funds[fund] == Fund::HousingFund; };
    for (const RunPerson& person : run.people) {
        for (const RunPerson& part : SplitPerson(person, SharesOf(person, shares))) {
            auto at = std::find(p.departments.begin(), p.departments.end(), part.department);
            // Taken before the push_back below, which may invalidate `at`. For a new department it
            // equals the old size, the very index its entries are about to get.
            const std::size_t d = static_cast<std::size_t>(at - p.departments.begin());
            if (at == p.departments.end()) {
                p.departments.push_back(part.department);
                // The three vectors must grow together with `departments`, since d indexes them
                // all.
                p.wages.push_back(0), p.social.push_back(0), p.housing.push_back(0);
            }
            p.wages[d] += part.gross;
            // Fund f is the same fund in run.funds and in the shares. The housing fund is posted
            // apart; every other fund counts as social insurance.
            for (std::size_t f = 0; f < run.funds.size() && f < part.employer.size(); ++f)
                (housing(f) ? p.housing : p.social)[d] += part.employer[f];
        }
        p.gross += person.gross;
        for (std::size_t f = 0; f < run.funds.size() && f < person.employer.size(); ++f)
            (housing(f) ? p.housingCost : p.socialCost) += person.employer[f];
        for (std::size_t f = 0; f < run.funds.size() && f < person.employee.size(); ++f)
            (housing(f) ? p.housingWithheld : p.socialWithheld) += person.employee[f];
        p.annuity += person.annuity;
        p.tax += person.tax;
        p.afterTax += person.afterTaxDeductions;
        p.net += person.net;
    }
    return p;
}

class VoucherMaker {
public:
    // The accounts are held by reference and must outlive the maker.
    VoucherMaker(const Accounts& accounts, VoucherDate date, int number, std::string monthText)
        : accounts_(accounts), date_(date), number_(number), monthText_(std::move(monthText))
    {}

    // The month's text takes the place of '%', so "计提%工资" becomes "计提2025年7月工资". `summary` must
    // contain a '%'.
    void Start(std::string_view summary)
    {
        // The 0 is a placeholder until Finish gives the number.
        voucher_ = Voucher{0,
                           date_,
                           std::string(summary.substr(0, summary.find('%'))) + monthText_ +
                               std::string(summary.substr(summary.find('%') + 1)),
                           {}};
    }
    void Debit(AccountUse use, Cents amount, const std::string* department = nullptr)
    {
        Line(use, amount, 0, department);
    }
    void Credit(AccountUse use, Cents amount) { Line(use, 0, amount, nullptr); }
    void Finish(std::vector<Voucher>& out)
    {
        Cents debit = 0, credit = 0;
        for (const VoucherLine& line : voucher_.lines)
            debit += line.debit, credit += line.credit;
        if (debit != credit)
            throw VoucherError("凭证“" + voucher_.summary + "”借贷不平：借方 " + iit::FormatMoney(debit) +
                               "，贷方 " + iit::FormatMoney(credit) + "；请重新计算该月工资");
        // A voucher without lines is dropped before it takes a number, so the numbers stay
        // consecutive: with no housing fund, a first number of 5 gives 5, 6 and 7.
        if (voucher_.lines.empty())
            return;
        voucher_.number = number_++;
        out.push_back(std::move(voucher_));
    }

private:
    void Line(AccountUse use, Cents debit, Cents credit, const std::string* department)
    {
        // Leaving before the account lookup means a use with nothing to post this month needs no
        // account.
        if (debit == 0 && credit == 0)
            return;
        const Account* account = accounts_.Find(use, department ? *department : std::string_view());
        if (account == nullptr)
            throw VoucherError(
                "科目表缺少用途“" + std::string(AccountUseText(use)) + "”的科目" +
                (department ? "（部门 " + DepartmentText(*department) + " 及默认）" : std::string()));
        voucher_.lines.push_back({use, account->code, account->name,
                                  department ? DepartmentText(*department) : std::string(), debit, credit});
    }

    const Accounts& accounts_;
    VoucherDate date_;
    int number_;
    std::string monthText_;
    Voucher voucher_;
};

} // namespace

std::optional<VoucherDate> ParseVoucherDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    std::optional<ledger::YearMonth> month = ledger::ParseYearMonth(text.substr(0, 7));
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    if (!month || !digit(8) || !digit(9))
        return std::nullopt;
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    // Refuses 2025-02-29 but takes 2024-02-29. The test above has made sure that `month` holds a
    // value.
    if (day < 1 || day > DaysIn(month->year, month->month))
        return std::nullopt;
    return VoucherDate{month->year, month->month, day};
}

VoucherDate LastDayOf(ledger::YearMonth month)
{
    return {month.year, month.month, DaysIn(month.year, month.month)};
}

// Longer marks are tried before shorter ones, or "MM" would be read as two "M". For 5 July 2025,
// "YYYY-M-D" gives "2025-7-5" and "YYYYMMDD" gives "20250705"; other characters are copied as they
// are.
std::string FormatVoucherDate(VoucherDate date, std::string_view format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const std::string_view rest = format.substr(i);
        if (rest.starts_with("YYYY"))
            out += std::to_string(date.year), i += 4;
        else if (rest.starts_with("MM"))
            out += TwoDigits(date.month), i += 2;
        else if (rest.starts_with("DD"))
            out += TwoDigits(date.day), i += 2;
        else if (rest.starts_with("M"))
            out += std::to_string(date.month), i += 1;
        else if (rest.starts_with("D"))
            out += std::to_string(date.day), i += 1;
        else
            out += format[i++];
    }
    return out;
}

// Departments come in order of first appearance, person by person, and within a person as the
// cell's shares are listed.
std::vector<std::string> RunDepartments(const RunMonth& run)
{
    std::vector<std::string> departments;
    std::vector<DepartmentShare> shares;
    for (const RunPerson& person : run.people)
        for (const DepartmentShare& share : SharesOf(person, shares))
            if (std::find(departments.begin(), departments.end(), share.name) == departments.end())
                departments.push_back(share.name);
    return departments;
}

std::vector<Voucher> PayrollVouchers(const RunMonth& run, const Accounts& accounts, VoucherDate date,
                                     int firstNumber)
{
    // The upper bound leaves room to number four vouchers from the first without passing nine
    // digits.
    if (firstNumber < 1 || firstNumber > 999999999 - 4)
        throw VoucherError("凭证号应为正整数：" + std::to_string(firstNumber));
    const Postings p = PostingsOf(run);
    VoucherMaker make(accounts, date, firstNumber,
                      std::to_string(run.month.year) + "年" + std::to_string(run.month.month) + "月");
    std::vector<Voucher> out;
    const std::size_t departments = p.departments.size();

    make.Start("计提%工资");
    for (std::size_t d = 0; d < departments; ++d)
        make.Debit(AccountUse::kWageCost, p.wages[d], &p.departments[d]);
    make.Credit(AccountUse::kWagesPayable, p.gross);
    make.Finish(out);

    make.Start("计提%社保");
    for (std::size_t d = 0; d < departments; ++d)
        make.Debit(AccountUse::kSocialCost, p.social[d], &p.departments[d]);
    make.Credit(AccountUse::kSocialPayable, p.socialCost);
    make.Finish(out);

    make.Start("计提%公积金");
    for (std::size_t d = 0; d < departments; ++d)
        make.Debit(AccountUse::kHousingCost, p.housing[d], &p.departments[d]);
    make.Credit(AccountUse::kHousingPayable, p.housingCost);
    make.Finish(out);

    // The debit clears what the wage accrual credited to kWagesPayable. It balances only if the
    // net is what the withholdings leave: a gross of 10,000.00 against 1,000.00 social, 500.00
    // housing, 100.00 tax and 8,400.00 net.
    make.Start("发放%工资");
    make.Debit(AccountUse::kWagesPayable, p.gross);
    make.Credit(AccountUse::kSocialWithheld, p.socialWithheld);
    make.Credit(AccountUse::kHousingWithheld, p.housingWithheld);
    make.Credit(AccountUse::kAnnuityWithheld, p.annuity);
    make.Credit(AccountUse::kTaxWithheld, p.tax);
    make.Credit(AccountUse::kAfterTaxDeductions, p.afterTax);
    make.Credit(AccountUse::kBank, p.net);
    make.Finish(out);
    return out;
}

} // namespace payrun
