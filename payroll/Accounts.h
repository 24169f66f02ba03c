#pragma once
// The accounts a payroll voucher posts to, by 用途 and, for the three costs, by 部门: an employer's
// own rows (用途, 部门, 科目代码, 科目名称) or one of the shipped charts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace payrun {

enum class AccountUse {
    kWageCost, // 工资费用, per department
    kSocialCost, // 社保费用, per department
    kHousingCost, // 公积金费用, per department
    kWagesPayable, // 应付工资
    kSocialPayable, // 应付社保
    kHousingPayable, // 应付公积金
    kSocialWithheld, // 代扣社保
    kHousingWithheld, // 代扣公积金
    kTaxWithheld, // 代扣个税
    kAfterTaxDeductions, // 税后扣款
    kBank, // 银行存款
    kAnnuityWithheld, // 代扣年金: the employee's 企业(职业)年金, when the month has one
};
inline constexpr AccountUse kAccountUses[] = {AccountUse::kWageCost,       AccountUse::kSocialCost,
                                              AccountUse::kHousingCost,    AccountUse::kWagesPayable,
                                              AccountUse::kSocialPayable,  AccountUse::kHousingPayable,
                                              AccountUse::kSocialWithheld, AccountUse::kHousingWithheld,
                                              AccountUse::kTaxWithheld,    AccountUse::kAfterTaxDeductions,
                                              AccountUse::kBank,           AccountUse::kAnnuityWithheld};
std::string_view AccountUseText(AccountUse use); // "工资费用", ...
std::optional<AccountUse> AccountUseFromText(std::string_view text);
// The three costs are posted per department; the others once.
bool PerDepartment(AccountUse use);

struct Account {
    std::string code; // digits and dots: "2211", "5602.01"
    std::string name;
    bool operator==(const Account&) const = default;
};

struct AccountRow {
    AccountUse use = AccountUse::kBank;
    std::string department; // "" for the default (and for a use not per department)
    Account account;
    bool operator==(const AccountRow&) const = default;
};

// Why `code` cannot be an account's code, or nothing: digits and dots, a digit first and last.
std::optional<std::string> AccountCodeProblem(std::string_view code);

class Accounts {
public:
    // Adds a row from its four cells (trimmed by the caller); gives why it is refused, or nothing:
    // an unknown 用途, a 部门 for a use not per department, a bad code, an empty name, a 用途 given
    // twice for one 部门.
    std::optional<std::string> Add(std::string_view use, std::string_view department, std::string_view code,
                                   std::string_view name);
    // The department's account for `use`, else the default's (部门 ""); nothing when neither is given.
    const Account* Find(AccountUse use, std::string_view department) const;
    const std::vector<AccountRow>& Rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }

private:
    std::vector<AccountRow> rows_; // in the order given
};

// The shipped charts' file (payroll/account-charts.json): {"charts": {KEY: {"title", "source",
// "accounts": [{"use", "department", "code", "name", "source"}]}}}. Throws std::invalid_argument,
// in Chinese, for a file that is not one.
struct AccountChart {
    std::string key; // "small", "enterprise"
    std::string title; // 小企业会计准则, ...
    Accounts accounts;
};
std::vector<AccountChart> ParseAccountCharts(std::string_view json);
inline constexpr std::string_view kDefaultChart = "small";

} // namespace payrun
