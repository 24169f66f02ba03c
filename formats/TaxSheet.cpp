// The tax client's wage sheet out: each heading of its template is a person's text, one of the
// amounts the ledger keeps, a column it keeps nothing for (written 0), or 备注 (a run's wage list's).
#include "formats/TaxSheet.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "formats/OutputFile.h"
#include "formats/Report.h"
#include "formats/XlsxSheet.h"

namespace ledger {

const std::array<std::string_view, 30> kTaxSheetHeadings = {
    "工号",
    "姓名",
    "证件类型",
    "证件号码",
    "本期收入",
    "本期免税收入",
    "基本养老保险费",
    "基本医疗保险费",
    "失业保险费",
    "住房公积金",
    "累计子女教育",
    "累计继续教育",
    "累计住房贷款利息",
    "累计住房租金",
    "累计赡养老人",
    "累计3岁以下婴幼儿照护",
    "累计个人养老金",
    "企业(职业)年金",
    "商业健康保险",
    "税延养老保险",
    "公务交通费用",
    "通讯费用",
    "律师办案费用",
    "住房公积金和年金调整",
    "西藏附加减除费用",
    "其他",
    "准予扣除的捐赠额",
    "减免税额",
    "协定减免",
    "备注",
};

namespace {

struct SheetColumn {
    std::string Person::*text = nullptr; // a person's text
    std::optional<PayAmount> amount; // else a stored amount
    bool money = false; // else, without either, an amount the ledger keeps none of: 0
    bool note = false; // else, without any, 备注
};

// Each heading's column, looked up once in the ledger's own tables; a heading none of them knows
// is a fault of this file, found by the first sheet written.
const std::array<SheetColumn, kTaxSheetHeadings.size()>& Columns()
{
    static const auto columns = [] {
        std::array<SheetColumn, kTaxSheetHeadings.size()> out;
        const std::pair<std::string_view, std::string Person::*> people[] = {
            {"工号", &Person::employeeNumber},
            {"姓名", &Person::name},
            {"证件类型", &Person::idType},
            {"证件号码", &Person::idNumber},
        };
        for (std::size_t c = 0; c < out.size(); ++c) {
            const std::string_view heading = kTaxSheetHeadings[c];
            for (const auto& [name, member] : people)
                if (name == heading)
                    out[c].text = member;
            for (std::size_t a = 0; a < kPayAmountCount; ++a)
                if (kPayAmountColumns[a].heading == heading)
                    out[c].amount = static_cast<PayAmount>(a);
            out[c].money = out[c].amount ||
                std::any_of(kFoldedPayColumns.begin(), kFoldedPayColumns.end(),
                            [&](const FoldedColumn& f) { return f.heading == heading; });
            out[c].note = heading == "备注";
            if (out[c].text == nullptr && !out[c].money && !out[c].note)
                throw std::logic_error("the tax sheet's heading " + std::string(heading) + " has no column");
        }
        return out;
    }();
    return columns;
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

} // namespace

TableCells TaxSheetCells(const std::vector<PayRow>& rows, const std::vector<std::string>& notes)
{
    TableCells cells;
    cells.reserve(rows.size() + 1);
    cells.emplace_back(kTaxSheetHeadings.begin(), kTaxSheetHeadings.end());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const PayRow& row = rows[r];
        std::vector<std::string>& line = cells.emplace_back();
        for (const SheetColumn& column : Columns())
            line.push_back(column.text            ? row.*column.text
                               : column.amount    ? iit::FormatMoney(row.amounts[*column.amount])
                               : column.money     ? iit::FormatMoney(0)
                               : r < notes.size() ? notes[r]
                                                  : std::string());
    }
    return cells;
}

void WriteTaxSheet(const std::vector<PayRow>& rows, const std::filesystem::path& path,
                   const std::vector<std::string>& notes)
{
    const std::string extension = Lowered(path.extension().string());
    if (extension == ".xlsx") {
        XlsxSheet table;
        table.sheetName = "正常工资薪金所得";
        table.frozenRows = 1;
        table.rows.reserve(rows.size() + 1);
        std::vector<XlsxCell>& head = table.rows.emplace_back();
        for (const std::string_view heading : kTaxSheetHeadings)
            head.push_back(XlsxCell::Text(std::string(heading), true));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const PayRow& row = rows[r];
            std::vector<XlsxCell>& line = table.rows.emplace_back();
            // A string cell: a spreadsheet never runs it, whatever it starts with.
            for (const SheetColumn& column : Columns())
                line.push_back(column.text         ? XlsxCell::Text(row.*column.text)
                                   : column.amount ? XlsxCell::Money(row.amounts[*column.amount])
                                   : column.money  ? XlsxCell::Money(0)
                                   : r < notes.size() && !notes[r].empty() ? XlsxCell::Text(notes[r])
                                                                           : XlsxCell{});
        }
        WriteXlsxSheet(table, path);
        return;
    }
    if (extension != ".csv")
        throw std::runtime_error("申报表只能写成 .xlsx 或 .csv 文件：" + path.string());
    TableCells cells = TaxSheetCells(rows, notes);
    // Text a spreadsheet would take for a formula is kept as text, as the reports do.
    for (std::size_t r = 1; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            if (Columns()[c].text != nullptr || Columns()[c].note)
                cells[r][c] = SpreadsheetText(std::move(cells[r][c]));
    WriteTextFile(TableCsv(cells), path);
}

} // namespace ledger
