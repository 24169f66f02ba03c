// A 部门 cell read and an amount split by it; a voucher or bank layout read and a small month
// written in it. Whatever the bytes, nothing crashes and a split's parts add up to its amount.
#include <cstdlib>
#include <numeric>
#include <string>

#include "formats/money/BankFile.h"
#include "formats/money/VoucherFile.h"
#include "fuzz/FuzzInput.h"
#include "payroll/Departments.h"

namespace {

void Departments(FuzzInput& in, std::string_view text)
{
    const payrun::DepartmentsCell cell = payrun::ParseDepartments(text);
    if (!cell.problem.empty())
        return;
    const iit::Cents amount = static_cast<iit::Cents>(in.U64() % (2 * iit::kMaxMoney + 1)) - iit::kMaxMoney;
    const std::vector<iit::Cents> parts = payrun::SplitAmount(amount, cell.shares);
    if (parts.size() != cell.shares.size() ||
        std::accumulate(parts.begin(), parts.end(), iit::Cents{0}) != amount)
        std::abort();
}

void Layout(bool bank, std::string_view json)
{
    payrun::MoneyLayout layout;
    try {
        layout = bank ? payrun::ParseBankLayout(json, "fuzz") : payrun::ParseVoucherLayout(json, "fuzz");
    } catch (const payrun::LayoutError&) {
        return;
    }
    payrun::BankList list;
    list.rows = {{1, "6222021234567894", "张三", "工商银行", 776450}};
    list.total = 776450;
    payrun::Voucher voucher{1, {2026, 1, 31}, "计提2026年1月工资", {}};
    voucher.lines = {{payrun::AccountUse::kWageCost, "5602.01", "管理费用", "研发部", 776450, 0},
                     {payrun::AccountUse::kWagesPayable, "2211.01", "应付职工薪酬", "", 0, 776450}};
    for (const payrun::MoneyFileFormat format :
         {payrun::MoneyFileFormat::kText, payrun::MoneyFileFormat::kCsv, payrun::MoneyFileFormat::kJson}) {
        try {
            if (bank)
                payrun::BankString(list, {2026, 1}, layout, format);
            else
                payrun::VoucherString({voucher}, {2026, 1}, "测试", layout, format);
        } catch (const std::runtime_error&) {
            // a cell wider than its column, or text GB18030 cannot take: refused, not cut
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const int which = in.Int(0, 2);
    const std::uint64_t seed = in.U64();
    const std::size_t used = 16; // the two numbers read above
    const std::string_view text(reinterpret_cast<const char*>(data) + std::min(size, used),
                                size - std::min(size, used));
    FuzzInput amounts(reinterpret_cast<const std::uint8_t*>(&seed), sizeof seed);
    if (which == 0)
        Departments(amounts, text);
    else
        Layout(which == 2, text);
    return 0;
}
