/*
 * Turns the list of people to be paid into the bank's file. For text, CSV and XLSX the list
 * becomes a table of strings following the layout's columns, and the format then decides how that
 * table is encoded or put in cells; JSON is built straight from the list and ignores the layout. A
 * list with problems is refused before anything is produced or the target file is touched. Amounts
 * stay in cents until they are formatted.
 */
#include "formats/money/BankFile.h"

#include <stdexcept>

#include "core/Money.h"
#include "formats/OutputFile.h"
#include "formats/XlsxSheet.h"

namespace payrun {

namespace {

std::string Remark(const MoneyLayout& layout, ledger::YearMonth month)
{
    std::string text = layout.remark;
    constexpr std::string_view kMonth = "{month}";
    // Replaces each {month} in turn, searching from the start again every time; the loop ends
    // because the month's text does not itself contain the placeholder.
    for (std::size_t at; (at = text.find(kMonth)) != std::string::npos;)
        text.replace(at, kMonth.size(), ledger::YearMonthText(month));
    return text;
}

std::string CellText(const LayoutColumn& column, const BankRow& row, const std::string& remark)
{
    // Reader::Field limits a parsed layout to these names and "empty", which falls through to the
    // empty string at the end. A new bank field needs a branch here as well as its entry in
    // kBankFields.
    const std::string_view f = column.field;
    return f == "number" ? std::to_string(row.number)
        : f == "account" ? row.account
        : f == "name"    ? row.name
        : f == "bank"    ? row.bank
        : f == "amount"  ? iit::FormatMoney(row.amount)
        : f == "remark"  ? remark
        : f == "text"    ? column.text
                         : std::string();
}

// With the columns number, name and amount, the label 合计, three people and a total of 1234500
// cents, the row is 合计, an empty cell, 12345.00. The count is not shown there, because the first
// column belongs to the label.
std::vector<std::string> TotalRow(const BankList& list, const MoneyLayout& layout)
{
    std::vector<std::string> row;
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const std::string_view f = layout.columns[c].field;
        row.push_back(c == 0              ? layout.totalLabel
                          : f == "amount" ? iit::FormatMoney(list.total)
                          : f == "number" ? std::to_string(list.rows.size())
                                          : std::string());
    }
    if (!row.empty() && layout.columns[0].field == "amount")
        row[0] = iit::FormatMoney(list.total); // the amount's place wins over the label
    return row;
}

void Refuse(const BankList& list)
{
    if (list.problems.empty())
        return;
    // Lists the problems in one message, a line each, so that they can be put right together.
    std::string text = "代发文件不能生成：";
    for (const std::string& problem : list.problems)
        text += "\n" + problem;
    throw std::invalid_argument(text);
}

} // namespace

TableCells BankCells(const BankList& list, ledger::YearMonth month, const MoneyLayout& layout)
{
    TableCells cells;
    // A total placed first stands above the headings too, as the very first line of the file.
    if (layout.total == TotalPlace::kFirst)
        cells.push_back(TotalRow(list, layout));
    if (layout.headings) {
        std::vector<std::string>& headings = cells.emplace_back();
        for (const LayoutColumn& column : layout.columns)
            headings.push_back(column.heading);
    }
    // Worked out once, since the remark depends on the layout and the month and is the same for
    // each person.
    const std::string remark = Remark(layout, month);
    for (const BankRow& row : list.rows) {
        std::vector<std::string>& cellsRow = cells.emplace_back();
        for (const LayoutColumn& column : layout.columns)
            cellsRow.push_back(CellText(column, row, remark));
    }
    if (layout.total == TotalPlace::kLast)
        cells.push_back(TotalRow(list, layout));
    return cells;
}

// Does not check the list for problems itself; BankString does so before calling it.
std::string BankJson(const BankList& list, ledger::YearMonth month)
{
    std::string out = "{\"month\": " + JsonString(ledger::YearMonthText(month)) +
        ", \"count\": " + std::to_string(list.rows.size()) +
        ", \"total\": " + JsonString(iit::FormatMoney(list.total)) + ", \"rows\": [";
    // The separator goes before each entry but the first, so an empty list gives a valid empty
    // array.
    for (std::size_t r = 0; r < list.rows.size(); ++r)
        out += (r ? ", " : "") + std::string("{\"account\": ") + JsonString(list.rows[r].account) +
            ", \"name\": " + JsonString(list.rows[r].name) +
            ", \"amount\": " + JsonString(iit::FormatMoney(list.rows[r].amount)) + "}";
    return out + "]}\n";
}

std::string BankString(const BankList& list, ledger::YearMonth month, const MoneyLayout& layout,
                       MoneyFileFormat format)
{
    Refuse(list);
    if (format == MoneyFileFormat::kJson)
        return BankJson(list, month);
    if (format == MoneyFileFormat::kCsv) {
        // One flag per layout column, in the same order as the cells. It marks the columns whose
        // numbers LayoutCsv may leave as they are; an account is not among them, though it
        // consists of digits.
        std::vector<bool> money;
        for (const LayoutColumn& column : layout.columns)
            money.push_back(column.field == "amount" || column.field == "number");
        return LayoutCsv(BankCells(list, month, layout), layout, money);
    }
    return LayoutText(BankCells(list, month, layout), layout);
}

void WriteBankFile(const BankList& list, ledger::YearMonth month, const MoneyLayout& layout,
                   MoneyFileFormat format, const std::filesystem::path& path)
{
    // Checked here as well as in BankString, because the XLSX branch does not go through that
    // function.
    Refuse(list);
    if (format != MoneyFileFormat::kXlsx) {
        ledger::WriteTextFile(BankString(list, month, layout, format), path);
        return;
    }
    ledger::XlsxSheet sheet;
    sheet.sheetName = layout.sheetName;
    for (const std::vector<std::string>& row : BankCells(list, month, layout)) {
        std::vector<ledger::XlsxCell>& out = sheet.rows.emplace_back();
        // Account numbers need text as much as amounts do: a spreadsheet number keeps 15 digits,
        // and a longer account would lose its last ones.
        for (const std::string& cell : row)
            out.push_back(ledger::XlsxCell::Text(cell));
    }
    // Must come after the rows are filled in, as the widths are measured from the cells.
    FitColumns(sheet);
    ledger::WriteXlsxSheet(sheet, path);
}

} // namespace payrun
