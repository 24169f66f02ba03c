// The month's payslips from its stored run, and their one way out to a file.
#include "ledger/MonthSlips.h"

#include "ledger/OwnFile.h"
#include "ledger/PayrollRun.h"

namespace ledger {

namespace {

constexpr std::string_view kSlips = "工资条";

} // namespace

std::vector<payrun::Payslip> MonthSlips(const Ledger& book, YearMonth month)
{
    return payrun::SlipsOfRun(payrun::ReadRun(book, month));
}

std::vector<std::string> SaveSlips(const Ledger& book, const std::vector<payrun::Payslip>& slips,
                                   const std::filesystem::path& path, std::string_view shown)
{
    RefuseOwnFile(&book, path, shown, kSlips);
    return payrun::WriteSlips(slips, path);
}

std::vector<std::string> SaveMonthSlips(const Ledger& book, YearMonth month,
                                        const std::filesystem::path& path, std::string_view shown)
{
    RefuseOwnFile(&book, path, shown, kSlips);
    return SaveSlips(book, MonthSlips(book, month), path, shown);
}

} // namespace ledger
