/*
 * Turns vouchers into table rows, text, CSV, JSON or a workbook. The table forms go voucher by
 * voucher, line by line, then column by column, so the layout alone decides the order of cells.
 * VoucherCells feeds text and CSV, while WriteVouchers builds the workbook's rows itself and
 * shares CellText for the cells that are not money. JSON has fixed keys and takes nothing from the
 * layout.
 */
#include "formats/money/VoucherFile.h"

#include "core/Money.h"
#include "formats/OutputFile.h"
#include "formats/XlsxSheet.h"

namespace payrun {

namespace {

// Decides which cells are formatted as amounts, flagged for CSV and stored as numbers in a
// workbook. The code that then picks the amount takes any field but "debit" as credit, so a
// further money field needs a change there too.
bool IsMoney(const LayoutColumn& column) { return column.field == "debit" || column.field == "credit"; }

std::string DateText(VoucherDate date) { return FormatVoucherDate(date, "YYYY-MM-DD"); }

// Amounts are settled first; "empty", like any field not named in the chain, falls through to an
// empty string.
std::string CellText(const LayoutColumn& column, const Voucher& voucher, const VoucherLine& line,
                     const MoneyLayout& layout)
{
    const std::string_view f = column.field;
    if (IsMoney(column)) {
        const Cents amount = f == "debit" ? line.debit : line.credit;
        // A debit of 776450 cents gives 7764.50; its credit of 0 gives 0.00, or nothing when
        // blankUnusedSide is set.
        return amount == 0 && layout.blankUnusedSide ? std::string() : iit::FormatMoney(amount);
    }
    return f == "date"        ? FormatVoucherDate(voucher.date, layout.dateFormat)
        : f == "word"         ? layout.voucherWord
        : f == "number"       ? std::to_string(voucher.number)
        : f == "summary"      ? voucher.summary
        : f == "account_code" ? line.accountCode
        : f == "account_name" ? line.accountName
        : f == "department"   ? line.department
        : f == "text"         ? column.text
                              : std::string();
}

std::vector<std::string> Headings(const MoneyLayout& layout)
{
    std::vector<std::string> headings;
    for (const LayoutColumn& column : layout.columns)
        headings.push_back(column.heading);
    return headings;
}

} // namespace

// Voucher number, date and summary repeat on every line of the voucher, and a voucher without
// lines adds no row.
TableCells VoucherCells(const std::vector<Voucher>& vouchers, const MoneyLayout& layout)
{
    TableCells cells;
    if (layout.headings)
        cells.push_back(Headings(layout));
    for (const Voucher& voucher : vouchers)
        for (const VoucherLine& line : voucher.lines) {
            // The reference holds only until the next emplace_back, which may move the rows.
            std::vector<std::string>& row = cells.emplace_back();
            for (const LayoutColumn& column : layout.columns)
                row.push_back(CellText(column, voucher, line, layout));
        }
    return cells;
}

std::string VoucherJson(const std::vector<Voucher>& vouchers, ledger::YearMonth month,
                        std::string_view company)
{
    std::string out = "{\"month\": " + JsonString(ledger::YearMonthText(month)) +
        ", \"company\": " + JsonString(company) + ", \"vouchers\": [";
    for (std::size_t v = 0; v < vouchers.size(); ++v) {
        const Voucher& voucher = vouchers[v];
        // The separator goes before each object but the first. The std::string is needed because
        // two character pointers cannot be added.
        out += (v ? ", " : "") + std::string("{\"number\": ") + std::to_string(voucher.number) +
            ", \"date\": " + JsonString(DateText(voucher.date)) +
            ", \"summary\": " + JsonString(voucher.summary) + ", \"lines\": [";
        for (std::size_t l = 0; l < voucher.lines.size(); ++l) {
            const VoucherLine& line = voucher.lines[l];
            out += (l ? ", " : "") + std::string("{\"account_code\": ") + JsonString(line.accountCode) +
                ", \"account_name\": " + JsonString(line.accountName) +
                ", \"department\": " + JsonString(line.department) +
                ", \"debit\": " + JsonString(iit::FormatMoney(line.debit)) +
                ", \"credit\": " + JsonString(iit::FormatMoney(line.credit)) + "}";
        }
        out += "]}";
    }
    return out + "]}\n";
}

std::string VoucherString(const std::vector<Voucher>& vouchers, ledger::YearMonth month,
                          std::string_view company, const MoneyLayout& layout, MoneyFileFormat format)
{
    switch (format) {
    case MoneyFileFormat::kJson:
        return VoucherJson(vouchers, month, company);
    case MoneyFileFormat::kCsv: {
        std::vector<bool> money;
        // One flag per column, in column order, to match the cells of each row.
        for (const LayoutColumn& column : layout.columns)
            money.push_back(IsMoney(column));
        return LayoutCsv(VoucherCells(vouchers, layout), layout, money);
    }
    case MoneyFileFormat::kText:
    case MoneyFileFormat::kXlsx:
        break;
    }
    return LayoutText(VoucherCells(vouchers, layout), layout);
}

void WriteVouchers(const std::vector<Voucher>& vouchers, ledger::YearMonth month, std::string_view company,
                   const MoneyLayout& layout, MoneyFileFormat format, const std::filesystem::path& path)
{
    // The whole string is made before WriteTextFile is called, so a cell the layout refuses throws
    // before that call.
    if (format != MoneyFileFormat::kXlsx) {
        ledger::WriteTextFile(VoucherString(vouchers, month, company, layout, format), path);
        return;
    }
    // Money as numbers shown with two decimals, every other cell as text, as the other sheets.
    ledger::XlsxSheet sheet;
    sheet.sheetName = layout.sheetName;
    if (layout.headings) {
        std::vector<ledger::XlsxCell>& row = sheet.rows.emplace_back();
        for (const LayoutColumn& column : layout.columns)
            row.push_back(ledger::XlsxCell::Text(column.heading, true));
        sheet.frozenRows = 1;
    }
    for (const Voucher& voucher : vouchers)
        for (const VoucherLine& line : voucher.lines) {
            std::vector<ledger::XlsxCell>& row = sheet.rows.emplace_back();
            for (const LayoutColumn& column : layout.columns) {
                // Means something only for a money column; for the others it holds the credit and
                // goes unused.
                const Cents amount = column.field == "debit" ? line.debit : line.credit;
                if (IsMoney(column))
                    row.push_back(amount == 0 && layout.blankUnusedSide ? ledger::XlsxCell{}
                                                                        : ledger::XlsxCell::Money(amount));
                else
                    row.push_back(ledger::XlsxCell::Text(CellText(column, voucher, line, layout)));
            }
        }
    // Widths come from the widest cell, so this has to follow the last row and precede the
    // writing.
    FitColumns(sheet);
    ledger::WriteXlsxSheet(sheet, path);
}

} // namespace payrun
