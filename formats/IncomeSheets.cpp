// Reading the bonus and labour sheets.
#include "formats/IncomeSheets.h"

#include <algorithm>

#include "formats/SheetCells.h"

namespace ledger {

namespace {

using namespace cells;

constexpr std::string_view kItem = "所得项目";

// The sheet's rows. The first amount is required, and the second (免税收入) may not pass it; a
// labour row has its 所得项目 too. With `oncePerPerson`, a 证件号码 stands on one row only.
template <class Row, std::size_t N>
ParsedSheet<Row> Parse(const Sheet& sheet, const std::array<AmountColumn, N>& amounts, bool oncePerPerson)
{
    std::vector<std::string_view> known = {kEmployeeNumber, kName, kIdType, kIdNumber, kNote};
    if constexpr (std::is_same_v<Row, LabourRow>)
        known.push_back(kItem);
    for (const AmountColumn& column : amounts)
        known.push_back(column.heading);
    std::size_t headerIndex = 0;
    const Columns columns = FindColumns(sheet, headerIndex, known);
    std::vector<std::string_view> required = {kIdType};
    if constexpr (std::is_same_v<Row, LabourRow>)
        required.push_back(kItem);
    required.push_back(amounts[0].heading);
    columns.Require(required);
    ParsedSheet<Row> parsed;
    AddSheetWarnings(columns, sheet, headerIndex, parsed);
    const PersonColumns personAt(columns);
    const std::array<std::optional<std::size_t>, N> amountAt = AmountsAt(columns, amounts);
    const std::optional<std::size_t> itemAt = columns.Find(kItem);

    FirstRows firstRowOf(oncePerPerson ? sheet.size() : 0);
    ReadSheetRows(
        sheet, headerIndex, parsed,
        [&](const Sheet::Row& line, Row& row, const BadCell& bad, std::size_t badBefore) {
            ReadPerson(line, personAt, row, bad);
            if (oncePerPerson)
                firstRowOf.Check(line, personAt, row, bad);
            if constexpr (std::is_same_v<Row, LabourRow>) {
                row.kind = Trim(line[*itemAt]);
                if (row.kind.empty())
                    bad(kItem, "必填，但为空");
                else if (!LabourKind(row.kind))
                    bad(kItem, "不是按次计税的劳务报酬所得项目：" + Shown(row.kind));
            }
            ReadAmounts(line, amountAt, amounts, std::size_t{0}, row.amounts, bad);
            // More tax-free than income would hide the rest of the payment's tax.
            if (!HasBadCell(parsed.bad, badBefore, amounts[0].heading) && row.amounts[1] > row.amounts[0])
                bad(amounts[1].heading,
                    "大于" + std::string(amounts[0].heading) + "：" + Shown(Trim(line[*amountAt[1]])));
        });
    return parsed;
}

} // namespace

ParsedSheet<BonusRow> ParseBonusSheet(const Sheet& sheet)
{
    return Parse<BonusRow>(sheet, kBonusColumns, true);
}

ParsedSheet<LabourRow> ParseLabourSheet(const Sheet& sheet)
{
    return Parse<LabourRow>(sheet, kLabourColumns, false);
}

} // namespace ledger
