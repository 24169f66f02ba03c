// Payslips out: the PDF through its module (Qt draws it, so only that module links Qt), the XLSX
// strips through the ledger's XLSX writer.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/ProgramModule.h"
#include "formats/OutputFile.h"
#include "formats/XlsxSheet.h"
#include "payroll/Payslip.h"
#include "formats/SlipsPdf.h"

#ifndef TALVEX_SLIPS_MODULE
#error "TALVEX_SLIPS_MODULE (the PDF payslip module's file name) comes from the build"
#endif

namespace payrun {

namespace {

using ledger::XlsxCell;

std::vector<std::string> WritePdf(const std::vector<Payslip>& slips, const std::filesystem::path& path)
{
    static const auto write = reinterpret_cast<WriteSlipsPdfFn>(
        module::ResolveProgramModule(TALVEX_SLIPS_MODULE, kWriteSlipsPdfSymbol));
    if (write == nullptr)
        throw std::runtime_error(std::string("找不到 PDF 工资条写出模块 ") + TALVEX_SLIPS_MODULE +
                                 "，它应在程序旁边");
    SlipsPdfRequest request;
    request.slips = slips;
    ledger::ReplaceFile(path, [&](const std::filesystem::path& temp) {
        request.path = temp.string();
        if (!write(kSlipsPdfAbi, &request))
            throw std::runtime_error(request.error.empty() ? "无法写入 " + temp.string() : request.error);
    });
    return std::move(request.undrawnNames);
}

// A person's two rows: the headings (bold) and the figures, every pay item included so that a
// column means the same on every strip of one employer (企业(职业)年金 too, where anyone's slip has
// it). As on the PDF: the earnings, what is taken off them (negative) and 应发合计; then what is
// taken off that, and 实发工资.
void AddStrip(const Payslip& slip, bool annuity, std::vector<std::vector<XlsxCell>>& rows)
{
    std::vector<XlsxCell>& head = rows.emplace_back();
    std::vector<XlsxCell>& line = rows.emplace_back();
    const auto add = [&](std::string heading, XlsxCell value) {
        head.push_back(XlsxCell::Text(std::move(heading), true));
        line.push_back(std::move(value));
    };
    const auto items = [&](SlipItemKind kind, int sign) {
        for (const SlipItem& item : slip.items)
            if (item.kind == kind)
                add(item.name, XlsxCell::Money(sign * item.amount));
    };
    add("姓名", XlsxCell::Text(slip.name));
    add("工号", XlsxCell::Text(slip.employeeNumber));
    items(SlipItemKind::kEarning, 1);
    items(SlipItemKind::kDeduction, -1);
    add("应发合计", XlsxCell::Money(slip.gross));
    for (const Fund fund : kFunds)
        if (SlipShowsFund(fund, slip.Employee(fund)))
            add(std::string(SlipFundName(fund)), XlsxCell::Money(-slip.Employee(fund)));
    if (annuity)
        add("企业(职业)年金", XlsxCell::Money(-slip.annuity));
    add("个人所得税", XlsxCell::Money(-slip.tax));
    items(SlipItemKind::kAfterTax, -1);
    add("实发工资", XlsxCell::Money(slip.net, true));
}

void WriteStrips(const std::vector<Payslip>& slips, const std::filesystem::path& path)
{
    ledger::XlsxSheet table;
    table.sheetName = MonthText(slips.front().month);
    table.rows.reserve(slips.size() * 3);
    const bool annuity =
        std::any_of(slips.begin(), slips.end(), [](const Payslip& s) { return s.annuity != 0; });
    for (const Payslip& slip : slips) {
        if (!table.rows.empty())
            table.rows.emplace_back(); // the blank row the scissors go through
        AddStrip(slip, annuity, table.rows);
    }
    ledger::WriteXlsxSheet(table, path);
}

} // namespace

std::vector<std::string> WriteSlips(const std::vector<Payslip>& slips, const std::filesystem::path& path)
{
    if (slips.empty())
        throw std::invalid_argument("no payslips to write");
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (extension == ".pdf")
        return WritePdf(slips, path);
    if (extension == ".xlsx") {
        WriteStrips(slips, path); // a spreadsheet draws the names with its own fonts
        return {};
    }
    throw std::runtime_error("工资条只能写成 .pdf 或 .xlsx 文件：" + path.string());
}

} // namespace payrun
