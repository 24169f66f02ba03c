#pragma once
// Payslips made up for the writers' tests and the bench: an employer's month with earnings, an
// exempt allowance, a deduction before tax and one after it; some items 0 (the PDF leaves those
// out). Every figure follows from the others, as the run would leave them.
#include <cstddef>
#include <string>
#include <vector>

#include "payroll/Payslip.h"

namespace payrun_test {

// Distinct names for the first 20 × 30 × 30 people.
inline std::string SlipName(std::size_t n)
{
    static const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                            "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高"};
    static const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                         "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                                         "刚", "桂", "英", "华", "玉", "萍", "红", "鹏", "辉", "晨"};
    return std::string(kSurnames[n % 20]) + kGiven[(n / 20) % 30] + kGiven[(n / 600) % 30];
}

inline std::vector<payrun::Payslip> SampleSlips(std::size_t count)
{
    using payrun::Fund;
    std::vector<payrun::Payslip> slips(count);
    for (std::size_t n = 0; n < count; ++n) {
        payrun::Payslip& s = slips[n];
        s.employer = "福州榕信科技有限公司";
        s.employerTaxId = "91350100M000100Y43";
        s.month = {2025, 7};
        s.name = SlipName(n);
        s.employeeNumber = "E" + std::to_string(10001 + n);
        s.idNumber = "35010219900101" + std::to_string(1000 + n % 9000);
        const money::Cents base =
            money::Yuan(6000 + static_cast<std::int64_t>(n % 97) * 150) + static_cast<std::int64_t>(n % 100);
        const money::Cents overtime =
            n % 3 == 0 ? 0 : money::Yuan(200) + static_cast<std::int64_t>(n % 7) * 1234;
        const money::Cents absence = n % 5 == 0 ? money::Yuan(150) : 0;
        const money::Cents meals = money::Yuan(300); // 免税
        using payrun::SlipItemKind;
        s.items = {{"基本工资", SlipItemKind::kEarning, base},
                   {"岗位津贴", SlipItemKind::kEarning, money::Yuan(800)},
                   {"绩效奖金", SlipItemKind::kEarning, base / 4},
                   {"加班费", SlipItemKind::kEarning, overtime},
                   {"误餐补助", SlipItemKind::kEarning, meals},
                   {"考勤扣款", SlipItemKind::kDeduction, absence},
                   {"工会会费", SlipItemKind::kAfterTax, money::Yuan(10)}};
        s.gross = base + money::Yuan(800) + base / 4 + overtime + meals - absence;
        s.Employee(Fund::Pension) = s.gross * 8 / 100;
        s.Employee(Fund::Medical) = s.gross * 2 / 100 + 300;
        s.Employee(Fund::Unemployment) = s.gross / 200;
        s.Employee(Fund::HousingFund) = s.gross * 7 / 100;
        money::Cents contributions = 0;
        for (const money::Cents c : s.employee)
            contributions += c;
        const money::Cents taxable = s.gross - meals - contributions - money::Yuan(5000);
        s.tax = taxable > 0 ? taxable * 3 / 100 : 0;
        s.afterTaxDeductions = money::Yuan(10);
        s.net = s.gross - contributions - s.tax - s.afterTaxDeductions;
    }
    return slips;
}

} // namespace payrun_test
