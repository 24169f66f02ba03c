#pragma once
// A table of text cells written as an XLSX workbook of one sheet (the client's import sheets), by
// the same XLSX writer module as the report: the first row the headings, bold and kept in view.
#include <filesystem>
#include <string_view>

#include "core/TableText.h"

namespace ledger {

// Throws std::runtime_error when the module is missing or the file cannot be written.
void WriteTableXlsx(const TableCells& cells, std::string_view sheetName, const std::filesystem::path& path);

} // namespace ledger
