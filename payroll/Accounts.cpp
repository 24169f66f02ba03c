#include "payroll/Accounts.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace payrun {

namespace {

constexpr std::array<std::string_view, std::size(kAccountUses)> kUseTexts = {
    "工资费用", "社保费用",   "公积金费用", "应付工资", "应付社保", "应付公积金",
    "代扣社保", "代扣公积金", "代扣个税",   "税后扣款", "银行存款", "代扣年金"};

std::string Quoted(std::string_view s) { return "「" + std::string(s) + "」"; }

} // namespace

std::string_view AccountUseText(AccountUse use) { return kUseTexts[static_cast<std::size_t>(use)]; }

std::optional<AccountUse> AccountUseFromText(std::string_view text)
{
    for (const AccountUse use : kAccountUses)
        if (AccountUseText(use) == text)
            return use;
    return std::nullopt;
}

bool PerDepartment(AccountUse use)
{
    return use == AccountUse::kWageCost || use == AccountUse::kSocialCost || use == AccountUse::kHousingCost;
}

std::optional<std::string> AccountCodeProblem(std::string_view code)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (code.empty())
        return "科目代码为空";
    if (code.size() > 40 || !digit(code.front()) || !digit(code.back()) ||
        !std::all_of(code.begin(), code.end(), [&](char c) { return digit(c) || c == '.'; }) ||
        code.find("..") != std::string_view::npos)
        return "科目代码" + Quoted(code) + "只能由数字和小数点组成";
    return std::nullopt;
}

std::optional<std::string> Accounts::Add(std::string_view use, std::string_view department,
                                         std::string_view code, std::string_view name)
{
    const std::optional<AccountUse> known = AccountUseFromText(use);
    if (!known) {
        std::string all;
        for (const AccountUse u : kAccountUses)
            all += (all.empty() ? "" : "、") + std::string(AccountUseText(u));
        return "用途" + Quoted(use) + "不认识；用途是 " + all + " 之一";
    }
    if (!department.empty() && !PerDepartment(*known))
        return "用途" + Quoted(use) + "不分部门，部门须留空";
    if (std::optional<std::string> problem = AccountCodeProblem(code))
        return problem;
    if (name.empty())
        return "科目名称为空";
    const auto control = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    };
    if (control(name) || control(department))
        return "科目名称或部门含控制字符";
    if (std::any_of(rows_.begin(), rows_.end(),
                    [&](const AccountRow& row) { return row.use == *known && row.department == department; }))
        return "用途" + Quoted(use) +
            (department.empty() ? std::string("（默认）") : "在部门" + Quoted(department)) + "给了两次";
    rows_.push_back({*known, std::string(department), {std::string(code), std::string(name)}});
    return std::nullopt;
}

const Account* Accounts::Find(AccountUse use, std::string_view department) const
{
    const Account* fallback = nullptr;
    for (const AccountRow& row : rows_) {
        if (row.use != use)
            continue;
        if (PerDepartment(use) && row.department == department)
            return &row.account;
        if (row.department.empty())
            fallback = &row.account;
    }
    return fallback;
}

std::vector<AccountChart> ParseAccountCharts(std::string_view json)
{
    const auto fail = [](const std::string& why) -> std::invalid_argument {
        return std::invalid_argument("科目表文件有误：" + why);
    };
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("charts") || !root["charts"].is_object())
        throw fail("不是科目表（缺少 charts）");
    const auto text = [&](const nlohmann::json& object, const char* key) -> std::string {
        if (!object.is_object() || !object.contains(key) || !object[key].is_string())
            throw fail(std::string("缺少文字 ") + key);
        return object[key].get<std::string>();
    };
    std::vector<AccountChart> charts;
    for (const auto& [key, chart] : root["charts"].items()) {
        AccountChart& out = charts.emplace_back();
        out.key = key;
        out.title = text(chart, "title");
        if (!chart.contains("accounts") || !chart["accounts"].is_array())
            throw fail(key + " 缺少 accounts");
        for (const nlohmann::json& row : chart["accounts"])
            if (std::optional<std::string> problem = out.accounts.Add(
                    text(row, "use"), text(row, "department"), text(row, "code"), text(row, "name")))
                throw fail(key + "：" + *problem);
    }
    return charts;
}

} // namespace payrun
