#pragma once
// One person's payslip (工资条) as the month's run leaves it, and the writers that hand them out:
// a PDF of slips to cut apart, or the XLSX strips clerks print (a heading row above each person).
//
//   std::vector<payrun::Payslip> slips = ...; // one per person, in the wage list's order
//   payrun::WriteSlips(slips, "2025-07.pdf"); // or .xlsx
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Money.h"
#include "payroll/ContributionRules.h" // Fund, kFunds

namespace payrun {

// How a pay item counts on the slip: an earning (应发 or 免税) adds to 应发合计, a 扣发 item is taken
// off before it, a 税后扣款 item off the net.
enum class SlipItemKind { kEarning, kDeduction, kAfterTax };

struct SlipItem {
    std::string name;
    SlipItemKind kind = SlipItemKind::kEarning;
    Cents amount = 0; // as taken: a 扣发 or 税后扣款 item's not negated
};

struct Payslip {
    std::string employer; // the employer's name
    std::string employerTaxId; // its 纳税人识别号; may be empty
    Month month;
    std::string name; // 姓名
    std::string employeeNumber; // 工号; may be empty
    std::string idNumber; // 证件号码
    // Every pay item, in the employer's pay-item order. The PDF leaves out those that are 0.
    std::vector<SlipItem> items;
    Cents gross = 0; // 应发合计
    std::array<Cents, std::size(kFunds)> employee{}; // the employee's share, indexed by Fund
    Cents annuity = 0; // 企业(职业)年金, the employee's, taken from the net
    Cents tax = 0; // 个人所得税
    Cents afterTaxDeductions = 0; // 税后扣款
    Cents net = 0; // 实发工资

    Cents& Employee(Fund fund) { return employee[static_cast<std::size_t>(fund)]; }
    Cents Employee(Fund fund) const { return employee[static_cast<std::size_t>(fund)]; }
};

// A fund as a payslip names the employee's share of it. Inline: the PDF module uses it too.
inline std::string_view SlipFundName(Fund fund)
{
    switch (fund) {
    case Fund::Pension:
        return "基本养老保险";
    case Fund::Medical:
        return "基本医疗保险";
    case Fund::Unemployment:
        return "失业保险";
    case Fund::Injury:
        return "工伤保险";
    case Fund::Maternity:
        return "生育保险";
    case Fund::HousingFund:
        break;
    }
    return "住房公积金";
}
// Whether a slip shows the fund's share: the four every employee pays always; 工伤 and 生育,
// which employees do not pay, only when not 0.
inline bool SlipShowsFund(Fund fund, Cents amount)
{
    return amount != 0 || (fund != Fund::Injury && fund != Fund::Maternity);
}

struct RunMonth; // PayrollRun.h

// The month's payslips, one per person in the wage list's order, from what the run stored
// (ReadRun).
std::vector<Payslip> SlipsOfRun(const RunMonth& run);

// Writes the slips to `path`: a PDF for ".pdf", XLSX strips for ".xlsx" (case ignored). Gives
// the people ("姓名（证件号码）") whose names hold a character no font here has, which the PDF
// shows as empty boxes. Throws std::runtime_error, in Chinese, for another extension, a missing
// writer module or a failed write; std::invalid_argument for no slips.
std::vector<std::string> WriteSlips(const std::vector<Payslip>& slips, const std::filesystem::path& path);

} // namespace payrun
