#pragma once
// What the ledger keeps of a payroll run besides the month's tax rows: each employer's pay items
// (工资项目) and housing-fund rate, and per person the wage list's items, the two bases and each
// fund's two amounts. The ledger stores them as they are given; working them out is the payroll
// run's (payrun/), which knows the cities' rules.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/PayRow.h"
#include "core/YearMonth.h"

namespace ledger {

enum class PayItemKind {
    kEarning, // 应发: a taxable earning
    kTaxFree, // 免税: an earning exempt from tax
    kDeduction, // 扣发: taken from the gross before tax
    kAfterTax, // 税后扣款: taken from the net after tax
};
// "应发", "免税", "扣发", "税后扣款"; the stored and the shown name alike.
std::string_view PayItemKindText(PayItemKind kind);
std::optional<PayItemKind> PayItemKindFromText(std::string_view text);

// The wage list's two base columns; either may be left empty (the gross, the 缴费基数).
inline constexpr std::string_view kContributionBaseHeading = "缴费基数";
inline constexpr std::string_view kHousingFundBaseHeading = "公积金基数";

// Why `name` (as Heading gives it) cannot be a pay item's, or nothing: empty, control
// characters, or a heading the wage list reads already.
std::optional<std::string> PayItemNameProblem(std::string_view name);

struct PayItem {
    std::string name; // as a wage list's heading has it (Heading)
    PayItemKind kind = PayItemKind::kEarning;
    bool operator==(const PayItem&) const = default;
};

// What a run worked out for one person besides the tax sheet's row.
struct RunFigures {
    std::vector<Cents> items; // in the order of the month's items
    Cents contributionBase = 0; // 缴费基数, as given or the gross
    Cents housingFundBase = 0; // 公积金基数
    std::vector<Cents> employee, employer; // in the order of the month's funds
    std::string note; // the wage list's 备注, checked as it reads it
    std::string department; // its 部门, 银行账号 and 开户行, empty where it had none
    std::string bankAccount;
    std::string bankName;
};

// 实发工资 and what it comes from: 应发合计 (本期收入) less the employee's contributions, 企业(职业)年金,
// the tax and the 税后扣款 items.
struct NetPay {
    Cents gross = 0;
    Cents contributions = 0;
    Cents annuity = 0;
    Cents tax = 0;
    Cents afterTax = 0;
    Cents net = 0;
};
NetPay NetPayOf(const std::vector<PayItem>& items, const PayRow& pay, const RunFigures& figures, Cents tax);
// A net pay below nothing would be paid out as a debt: each row (with its figures and the tax the
// ledger computes, one to a row) whose net is, refused under 实发工资 with how it comes about.
std::vector<BadRow> NegativeNetPays(const std::vector<PayItem>& items, std::span<const PayRow> rows,
                                    std::span<const RunFigures> figures, std::span<const Cents> taxes);

struct StoredRun {
    YearMonth month;
    std::string city;
    std::string housingFundRate; // percent as text; empty when the city has no housing fund
    std::vector<PayItem> items; // as they stood when the month was run
    std::vector<std::string> funds; // the rules file's keys ("pension", ...)
    // Person by person in the wage list's order: the tax sheet's row the run made (what the
    // ledger's report computes the tax from), and the rest of its figures.
    std::vector<PayRow> pay;
    std::vector<RunFigures> figures;
};

} // namespace ledger
