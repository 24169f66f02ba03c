// The staff list read by heading, the month's joiners and leavers, and the import sheet.
#include "formats/StaffList.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <unordered_map>

#include "formats/HeadingText.h"

namespace ledger {

namespace {

// Turns a staff sheet into dated entries and compares them with payroll to find who joined, who
// left and which rows contradict the pay. Rows are found by their headings, and a row with a
// missing ID number or an unreadable date goes to a separate bad list, so the comparison works
// only on entries that parsed. People are matched across the list and the payrolls by IdNumberKey,
// not by name or employee number. Joiners can then be written out as import rows, with sex and
// birth date taken from a resident ID number where it yields them.
constexpr std::string_view kEmployeeNumber = "工号";
constexpr std::string_view kName = "姓名";
constexpr std::string_view kIdType = "证件类型";
constexpr std::string_view kIdNumber = "证件号码";
constexpr std::string_view kEmployedFrom = "任职受雇从业日期";
constexpr std::string_view kLeftOn = "离职日期";

// The whole of `text` as a number of at most `most` digits.
std::optional<int> Digits(std::string_view text, std::size_t most)
{
    // Signs, inner spaces and empty text are refused rather than skipped. The length limit also
    // keeps the sum within int: callers allow at most 8 digits, so 99999999 is the largest result.
    if (text.empty() || text.size() > most || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int n = 0;
    for (const char c : text)
        n = n * 10 + (c - '0');
    return n;
}

// One missing part makes the whole date missing, so callers can pass Digits results straight in.
// The 1900 floor also refuses two-digit years: 25-7-1 reads as year 25 and fails.
std::optional<CivilDate> Checked(std::optional<int> y, std::optional<int> m, std::optional<int> d)
{
    if (!y || !m || !d)
        return std::nullopt;
    const CivilDate date{*y, *m, *d};
    return IsCalendarDate(date) && date.year >= 1900 ? std::optional<CivilDate>(date) : std::nullopt;
}

std::string DateText(const CivilDate& d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

} // namespace

// The order of the attempts matters: up to six bare digits are a spreadsheet serial, eight are
// yyyymmdd, and the rest must have separators. For example, 45839 less 25569 (the serial of
// 1970-01-01) is day 20270, which is 2025-07-01.
std::optional<CivilDate> ReadStaffDate(std::string_view cell)
{
    std::string text(TrimSpaces(cell));
    // A date and time (an .xls date cell with one): the day is what counts.
    if (const std::size_t space = text.find(' '); space != std::string::npos)
        text.resize(space);
    // A spreadsheet's date number: days since 1899-12-30, as every spreadsheet counts them now.
    if (const std::optional<int> serial = Digits(text, 6); serial && text.size() <= 6 && *serial >= 1)
        return CivilDate::FromDays(*serial - 25569);
    if (text.size() == 8 && Digits(text, 8))
        return Checked(Digits(text.substr(0, 4), 4), Digits(text.substr(4, 2), 2),
                       Digits(text.substr(6, 2), 2));
    // Every separator style is reduced to dashes, so one split below serves them all: 2025年7月1日
    // becomes "2025-7-1 ". Each search ends because no replacement contains the text being sought.
    for (const auto& [from, to] :
         {std::pair<std::string_view, char>{"年", '-'}, {"月", '-'}, {"日", ' '}, {"/", '-'}, {".", '-'}})
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), 1, to);
    // The space that 日 left behind would make Digits refuse the day.
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    const std::size_t first = text.find('-');
    const std::size_t second = first == std::string::npos ? first : text.find('-', first + 1);
    // Two dashes are required, so a year and month alone is no date. A third dash would stay in
    // the day part and fail there as a non-digit.
    if (second == std::string::npos)
        return std::nullopt;
    const std::string_view t(text);
    return Checked(Digits(t.substr(0, first), 4), Digits(t.substr(first + 1, second - first - 1), 2),
                   Digits(t.substr(second + 1), 2));
}

StaffList ParseStaffList(const Sheet& sheet)
{
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        // Rebuilt for each row until one qualifies as the heading row; emplace keeps the leftmost
        // column when a heading repeats.
        std::unordered_map<std::string, std::size_t> at;
        for (std::size_t c = 0; c < sheet[r].size(); ++c)
            if (std::string h = NormalHeading(sheet[r][c]); !h.empty())
                at.emplace(std::move(h), c);
        // Title lines above the headings are passed over here. Only these two columns are
        // compulsory; without the others, their fields stay empty.
        if (!at.contains(std::string(kName)) || !at.contains(std::string(kIdNumber)))
            continue;
        const auto column = [&](std::string_view heading) -> std::optional<std::size_t> {
            const auto it = at.find(std::string(heading));
            return it == at.end() ? std::nullopt : std::optional<std::size_t>(it->second);
        };
        const std::optional<std::size_t> employeeAt = column(kEmployeeNumber), nameAt = column(kName),
                                         typeAt = column(kIdType), idAt = column(kIdNumber),
                                         fromAt = column(kEmployedFrom), leftAt = column(kLeftOn);
        StaffList list;
        for (std::size_t n = r + 1; n < sheet.size(); ++n) {
            const Sheet::Row line = sheet[n];
            const auto cell = [&](std::optional<std::size_t> c) {
                return c ? std::string(TrimSpaces(line[*c])) : std::string();
            };
            // Wholly blank rows are dropped before the ID check, which would otherwise report each
            // as lacking its number.
            bool anything = false;
            for (std::size_t c = 0; c < line.size() && !anything; ++c)
                anything = !TrimSpaces(line[c]).empty();
            if (!anything)
                continue;
            StaffEntry entry;
            entry.row = line.number;
            entry.employeeNumber = cell(employeeAt);
            entry.name = cell(nameAt);
            entry.idType = cell(typeAt);
            entry.idNumber = cell(idAt);
            // Checking goes on after a fault, so one row can add up to three entries to the bad
            // list, yet it joins people only when it has none.
            bool good = true;
            if (entry.idNumber.empty()) {
                list.bad.push_back({line.number, std::string(kIdNumber), "必填，但为空"});
                good = false;
            }
            for (const auto& [heading, columnAt, date] :
                 {std::tuple{kEmployedFrom, fromAt, &entry.employedFrom},
                  std::tuple{kLeftOn, leftAt, &entry.leftOn}}) {
                // A blank cell or an absent column leaves the date unset, which is not an error;
                // later checks treat it as an open end.
                const std::string text = cell(columnAt);
                if (text.empty())
                    continue;
                *date = ReadStaffDate(text);
                if (!*date) {
                    list.bad.push_back(
                        {line.number, std::string(heading), "不是日期：" + text.substr(0, 40)});
                    good = false;
                }
            }
            if (good)
                list.people.push_back(std::move(entry));
        }
        return list;
    }
    throw SheetError("找不到标题行：没有哪一行同时有 姓名 和 证件号码");
}

StaffChanges FindStaffChanges(YearMonth month, std::span<const Person> paid,
                              const std::optional<std::vector<Person>>& paidMonthBefore,
                              const StaffList& list)
{
    std::set<std::string, std::less<>> listed, paidNow, paidBefore, doubtful;
    StaffChanges changes;
    for (const StaffEntry& e : list.people)
        listed.insert(IdNumberKey(e.idNumber));
    // The key is inserted after the test, so someone with several pay rows becomes a joiner once,
    // from the first of them.
    for (const Person& p : paid) {
        std::string key = IdNumberKey(p.idNumber);
        if (!listed.contains(key) && !paidNow.contains(key))
            changes.joiners.push_back(p);
        paidNow.insert(std::move(key));
    }
    const CivilDate first{month.year, month.month, 1};
    // Steps forward until the next day is no calendar date, which handles leap years: February
    // 2024 stops at the 29th.
    CivilDate last = first;
    while (IsCalendarDate({last.year, last.month, last.day + 1}))
        ++last.day;

    const auto problem = [&](const StaffEntry& e, std::string reason) {
        changes.problems.push_back({e.row, e.idNumber, e.name, std::move(reason)});
    };
    const auto dateText = [](const std::optional<CivilDate>& d) {
        return d ? DateText(*d) : std::string("无");
    };
    // The pointers refer to elements of list.people, which stays unchanged throughout this
    // function.
    std::unordered_map<std::string, const StaffEntry*> firstRow;
    for (const StaffEntry& e : list.people) {
        const std::string key = IdNumberKey(e.idNumber);
        const auto [seen, added] = firstRow.emplace(key, &e);
        // A repeated ID number is compared with its first row only. Equal dates pass silently;
        // different ones make the person doubtful, which bars them from the leavers below.
        if (!added) {
            const StaffEntry& other = *seen->second;
            if (other.employedFrom != e.employedFrom || other.leftOn != e.leftOn) {
                problem(e,
                        "与第 " + std::to_string(other.row) +
                            " 行证件号码相同，日期却不同（任职受雇从业日期 " + dateText(other.employedFrom) +
                            " 与 " + dateText(e.employedFrom) + "，离职日期 " + dateText(other.leftOn) +
                            " 与 " + dateText(e.leftOn) + "）");
                doubtful.insert(key);
            }
            continue;
        }
        if (e.employedFrom && e.leftOn && *e.leftOn < *e.employedFrom) {
            problem(e,
                    "离职日期 " + DateText(*e.leftOn) + " 早于任职受雇从业日期 " + DateText(*e.employedFrom));
            doubtful.insert(key);
            continue;
        }
        if (!paidNow.contains(key))
            continue;
        // Both bounds are the month's own days: for July, leaving on 30 June contradicts the pay,
        // while leaving on 1 July does not.
        if (e.leftOn && *e.leftOn < first)
            problem(e,
                    YearMonthText(month) + " 月有工资，但离职日期 " + DateText(*e.leftOn) + " 在这个月之前");
        else if (e.employedFrom && *e.employedFrom > last)
            problem(e,
                    YearMonthText(month) + " 月有工资，但任职受雇从业日期 " + DateText(*e.employedFrom) +
                        " 在这个月之后");
    }
    // An absent earlier month means leavers can't be judged, so only joiners and problems are
    // returned. An empty vector differs: it says nobody was paid then.
    if (!paidMonthBefore)
        return changes;
    for (const Person& p : *paidMonthBefore)
        paidBefore.insert(IdNumberKey(p.idNumber));
    std::set<std::string, std::less<>> named;
    for (const StaffEntry& e : list.people) {
        // Employed means still on the staff after the month's last day, so someone whose leaving
        // date is 31 July is not reported for July. A leaver is such a person with no pay in
        // either month; named keeps repeated rows to one.
        const bool employed = (!e.employedFrom || *e.employedFrom <= last) && (!e.leftOn || *e.leftOn > last);
        const std::string key = IdNumberKey(e.idNumber);
        if (employed && !doubtful.contains(key) && !paidNow.contains(key) && !paidBefore.contains(key) &&
            named.insert(key).second)
            changes.leavers.push_back(e);
    }
    return changes;
}

std::optional<ResidentIdFacts> ReadResidentId(std::string_view idNumber)
{
    if (!IsResidentIdNumber(idNumber))
        return std::nullopt;
    // Digits 7 to 14 hold the birth date, so 19900307 there gives 1990-03-07. The check above has
    // to come first, since these fixed offsets need a full-length number.
    const std::optional<CivilDate> birth =
        Checked(Digits(idNumber.substr(6, 4), 4), Digits(idNumber.substr(10, 2), 2),
                Digits(idNumber.substr(12, 2), 2));
    if (!birth)
        return std::nullopt;
    // The 17th digit, the order number's last: odd for a man, even for a woman.
    return ResidentIdFacts{(idNumber[16] - '0') % 2 == 1 ? "男" : "女", *birth};
}

TableCells StaffImportCells(std::span<const Person> joiners,
                            const std::map<std::string, YearMonth, std::less<>>& firstPaid, YearMonth month)
{
    TableCells cells;
    // The order here must match the row built for each joiner below, as cells are tied to headings
    // by position alone.
    cells.push_back({"工号", "姓名", "证件类型", "证件号码", "国籍(地区)", "性别", "出生日期",
                     "任职受雇从业类型", "任职受雇从业日期"});
    for (const Person& p : joiners) {
        const bool resident = p.idType == kResidentId;
        // Other ID types carry no such facts, so nationality, sex and birth date stay blank for
        // them.
        const std::optional<ResidentIdFacts> facts =
            resident ? ReadResidentId(p.idNumber) : std::optional<ResidentIdFacts>();
        const auto it = firstPaid.find(p.idNumber);
        // Someone without a recorded first pay month is taken to start in the current one. Only
        // the month is known, so the date written is its first day.
        const YearMonth from = it == firstPaid.end() ? month : it->second;
        cells.push_back({p.employeeNumber, p.name, p.idType, p.idNumber, resident ? "中国" : "",
                         facts ? std::string(facts->sex) : "", facts ? DateText(facts->birth) : "", "雇员",
                         DateText({from.year, from.month, 1})});
    }
    return cells;
}

} // namespace ledger
