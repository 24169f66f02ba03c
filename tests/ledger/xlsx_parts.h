#pragma once
// An XLSX file written part by part, for what no writer on a test machine makes: a formula with
// no result kept, a workbook whose first sheets are hidden. Cells as the XML of a worksheet's
// sheetData; strings inline.
#include <zip.h>

#include "tests/support/test_env.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ledger_test {

struct XlsxPartSheet {
    std::string name;
    std::string state; // "", "hidden" or "veryHidden"
    std::string sheetData; // the rows: <row r="1"><c r="A1" t="inlineStr"><is><t>姓名</t></is></c></row>
};

// A row of inline strings (an empty one is left out), then `more` cells as they are.
inline std::string InlineRow(int number, const std::vector<std::string>& cells, const std::string& more = "",
                             const std::string& attributes = "")
{
    std::string row = "<row r=\"" + std::to_string(number) + "\"" + attributes + ">";
    for (std::size_t c = 0; c < cells.size(); ++c)
        if (!cells[c].empty())
            row += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(number) +
                "\" t=\"inlineStr\"><is><t>" + cells[c] + "</t></is></c>";
    return row + more + "</row>";
}

inline void WriteXlsxParts(const std::filesystem::path& path, const std::vector<XlsxPartSheet>& sheets)
{
    std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<std::pair<std::string, std::string>> parts;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        workbook += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\"" +
            (sheets[i].state.empty() ? "" : " state=\"" + sheets[i].state + "\"") + " r:id=\"rId" + n +
            "\"/>";
        rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" +
            n + ".xml\"/>";
        parts.emplace_back("xl/worksheets/sheet" + n + ".xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<sheetData>" +
                               sheets[i].sheetData + "</sheetData></worksheet>");
    }
    parts.emplace_back("xl/workbook.xml", workbook + "</sheets></workbook>");
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    zipFile zip = zipOpen(testenv::U8(path).c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        throw std::runtime_error("cannot write " + path.string());
    for (const auto& [name, text] : parts) {
        zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

} // namespace ledger_test
