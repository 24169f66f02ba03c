// Reading the one-off incomes' sheets.
#include "formats/LumpSheet.h"

#include <string>
#include <string_view>
#include <vector>

#include "formats/SheetCells.h"

namespace ledger {

namespace {

using namespace cells;

constexpr std::string_view kYears = "分摊年度数";

// A whole number of years, "2" or as a number cell may give it ("2.0"); nothing when it is not one
// in 1..kMostLumpYears.
std::optional<int> ReadYears(std::string_view text)
{
    // Only zeros may follow the dot: "2.0" and "2." go on as "2", while "2.5" is refused rather
    // than rounded.
    if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
        if (text.substr(dot + 1).find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        text = text.substr(0, dot);
    }
    // Digits only, so a sign or an inner space is refused, and so is ".0", which is empty by now.
    // At most three digits keep std::stoi within an int; "0002" is refused for its length.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int years = std::stoi(std::string(text));
    if (years < 1 || years > kMostLumpYears)
        return std::nullopt;
    return years;
}

} // namespace

ParsedSheet<LumpRow> ParseLumpSheet(const Sheet& sheet, SheetKind kind)
{
    // 分摊年度数 and 免税收入 are known for each kind, so that a filled cell on the wrong kind of sheet is
    // told as a bad cell by the row checks below.
    std::vector<std::string_view> known = {kEmployeeNumber, kName, kIdType, kIdNumber, kNote, kYears};
    for (const AmountColumn& column : kLumpColumns)
        known.push_back(column.heading);
    std::size_t headerIndex = 0;
    const Columns columns = FindColumns(sheet, headerIndex, known);
    std::vector<std::string_view> required = {kIdType, kLumpColumns[kLumpIncome].heading};
    if (kind == SheetKind::kEarlyRetirement)
        required.push_back(kYears);
    // Comes before the rows are read: a missing column stops the sheet here instead of giving a
    // bad cell on each row.
    columns.Require(required);
    ParsedSheet<LumpRow> parsed;
    AddSheetWarnings(columns, sheet, headerIndex, parsed);
    const PersonColumns personAt(columns);
    const auto amountAt = AmountsAt(columns, kLumpColumns);
    const std::optional<std::size_t> yearsAt = columns.Find(kYears);
    const std::string_view exempt = kLumpColumns[kLumpExempt].heading;
    const std::string_view income = kLumpColumns[kLumpIncome].heading;

    FirstRows firstRowOf(sheet.size());
    ReadSheetRows(
        sheet, headerIndex, parsed,
        [&](const Sheet::Row& line, LumpRow& row, const BadCell& bad, std::size_t badBefore) {
            ReadPerson(line, personAt, row, bad);
            // Follows ReadPerson, which fills the row this check is given.
            firstRowOf.Check(line, personAt, row, bad);
            ReadAmounts(line, amountAt, kLumpColumns, std::size_t{kLumpIncome}, row.amounts, bad);
            // A 0 passes on any kind. The comparison waits for a well-read 收入, or one bad cell
            // would bring a second, misleading complaint. 收入 100.00 with 免税收入 120.00 is refused,
            // as 12000 > 10000 cents. Using the column's place relies on a missing column leaving
            // the amount at 0, not above 收入.
            if (kind != SheetKind::kSeverance && row.amounts[kLumpExempt] != 0)
                bad(exempt, "只适用于" + std::string(LumpKindText(SheetKind::kSeverance)));
            else if (!HasBadCell(parsed.bad, badBefore, income) &&
                     row.amounts[kLumpExempt] > row.amounts[kLumpIncome])
                bad(exempt, "大于" + std::string(income) + "：" + Shown(Trim(line[*amountAt[kLumpExempt]])));
            // A missing column reads like a blank cell, which is right for the kinds that don't
            // require it.
            const std::string_view years = yearsAt ? Trim(line[*yearsAt]) : std::string_view();
            if (kind == SheetKind::kEarlyRetirement) {
                if (years.empty())
                    bad(kYears, "必填，但为空");
                else if (const std::optional<int> n = ReadYears(years))
                    row.years = *n;
                else
                    bad(kYears,
                        "不是 1 到 " + std::to_string(kMostLumpYears) + " 之间的整数：" + Shown(years));
            } else if (!years.empty()) {
                // Stricter than 免税收入: even a "0" is refused here, since any text at all counts as
                // filled.
                bad(kYears, "只适用于" + std::string(LumpKindText(SheetKind::kEarlyRetirement)));
            }
        });
    return parsed;
}

// This and the next two only fix the kind, so a caller can use them with a sheet alone, like
// ParseBonusSheet.
ParsedSheet<LumpRow> ParseSeveranceSheet(const Sheet& sheet)
{
    return ParseLumpSheet(sheet, SheetKind::kSeverance);
}
ParsedSheet<LumpRow> ParseEarlyRetirementSheet(const Sheet& sheet)
{
    return ParseLumpSheet(sheet, SheetKind::kEarlyRetirement);
}
ParsedSheet<LumpRow> ParseEquitySheet(const Sheet& sheet)
{
    return ParseLumpSheet(sheet, SheetKind::kEquity);
}

} // namespace ledger
