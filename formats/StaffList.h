#pragma once
// The tax client's staff list (人员信息) beside the ledger's months: who was paid and is not on the
// list yet (to add), and who is on it, employed, and has not been paid for two months (to check for
// leaving); and the client's 人员信息采集 import sheet for the ones to add.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/CivilDate.h"
#include "core/TableText.h"
#include "formats/PaySheet.h"
#include "payroll/YearMonth.h"

namespace ledger {

struct StaffEntry : Person {
    std::optional<CivilDate> employedFrom; // 任职受雇从业日期
    std::optional<CivilDate> leftOn; // 离职日期
};

struct StaffList {
    std::vector<StaffEntry> people; // in the file's order
    std::vector<BadRow> bad; // dates that are not dates, rows without 证件号码
};

// Columns by heading below the first row holding 姓名 and 证件号码. A date is YYYY-MM-DD (or with
// "/", or 2024年1月5日, or eight digits) or a spreadsheet's date number. Throws SheetError when
// there is no such row.
StaffList ParseStaffList(const Sheet& sheet);

// A date as a staff list writes it; nothing for anything else.
std::optional<CivilDate> ReadStaffDate(std::string_view cell);

// A row of the list the tax client would not take as it is, or that the month's pay contradicts.
struct StaffProblem {
    int row = 0; // the list's
    std::string idNumber, name;
    std::string reason;
};

struct StaffChanges {
    std::vector<Person> joiners; // paid in the month, not on the list; in the order paid
    std::vector<StaffEntry> leavers; // on the list, employed, paid in neither month; list order
    std::vector<StaffProblem> problems; // by row
};

// `paid`: everyone with a row in one of the month's sheets; `paidMonthBefore` the same for the
// month before (across a year's end too: employment goes on over it), or nothing when the ledger
// does not hold that month, and then no one is taken for a leaver on one month's evidence.
// Employed in the month: started by its last day (or no start date) and not left before it ended.
// Problems: a 离职日期 before the 任职受雇从业日期; pay in the month for someone who left before it
// began or starts after it ended; one 证件号码 on two rows with different dates. A row with dates
// that contradict themselves or another row is no one's evidence of leaving.
StaffChanges FindStaffChanges(YearMonth month, std::span<const Person> paid,
                              const std::optional<std::vector<Person>>& paidMonthBefore,
                              const StaffList& list);

// What an 18-digit 居民身份证 number says of its holder.
struct ResidentIdFacts {
    std::string_view sex; // 男 or 女
    CivilDate birth;
};
std::optional<ResidentIdFacts> ReadResidentId(std::string_view idNumber);

// The 人员信息采集 import sheet for `joiners`: 工号, 姓名, 证件类型, 证件号码, 国籍(地区) (中国 for a
// 居民身份证), 性别 and 出生日期 (from a 居民身份证 number), 任职受雇从业类型 雇员 and
// 任职受雇从业日期, the first day of the first month paid here (`firstPaid`, else `month`'s).
TableCells StaffImportCells(std::span<const Person> joiners,
                            const std::map<std::string, YearMonth, std::less<>>& firstPaid, YearMonth month);

} // namespace ledger
