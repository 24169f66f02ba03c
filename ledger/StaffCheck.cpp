// The staff list checked against the months paid, and the joiners' import sheet.
#include "ledger/StaffCheck.h"

#include "formats/Sheet.h"
#include "formats/XlsxTable.h"
#include "ledger/MonthIncomes.h"
#include "ledger/OwnFile.h"

namespace ledger {

namespace {

YearMonth MonthBefore(YearMonth month)
{
    return month.month == 1 ? YearMonth{month.year - 1, 12} : YearMonth{month.year, month.month - 1};
}

} // namespace

StaffCheck CheckStaff(const Ledger& book, YearMonth month, const std::filesystem::path& listFile)
{
    if (!book.HasMonth(month))
        throw LedgerError("账本 " + book.Path().string() + " 没有 " + YearMonthText(month) + " 月的数据");
    StaffList list = ParseStaffList(ReadSheet(listFile));
    StaffCheck check;
    if (!list.bad.empty()) {
        check.bad = std::move(list.bad);
        return check;
    }
    const std::vector<Person> paid = PaidInMonth(book, month);
    check.monthBefore = MonthBefore(month);
    std::optional<std::vector<Person>> paidBefore;
    if (check.monthBefore.year >= 1000 && book.HasMonth(check.monthBefore))
        paidBefore = PaidInMonth(book, check.monthBefore);
    else
        check.monthBeforeHeld = false;
    check.changes = FindStaffChanges(month, paid, paidBefore, list);
    return check;
}

void SaveJoinersSheet(const Ledger& book, YearMonth month, std::span<const Person> joiners,
                      const std::filesystem::path& path, std::string_view shown)
{
    RefuseOwnFile(&book, path, shown, "人员信息采集表");
    WriteTableXlsx(StaffImportCells(joiners, book.FirstMonthsPaid(), month), "人员信息采集", path);
}

} // namespace ledger
