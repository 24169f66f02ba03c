#pragma once
// A table of text cells written as an XLSX workbook of one sheet (the client's import sheets), by
// the same XLSX writer module as the report (XlsxReport.h says why it is a module). The module's
// entry point for it, and the ledger's call.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/TableText.h"

// Raised whenever XlsxTableRequest changes, so a module from another build is refused.
inline constexpr int kXlsxTableAbi = 1;

struct XlsxTableRequest {
    // In: the rows, the first one the headings (bold, frozen); every cell goes in as text, as an
    // import sheet's dates and numbers must.
    const TableCells* cells = nullptr;
    std::string sheetName;
    std::string path;
    // Out: why the file could not be written, when it could not.
    std::string error;
};

// Exported by the module under this name: true when the file was written; false with `error` set
// when it was not, or (with `error` empty) for another abi.
using WriteTableXlsxFn = bool (*)(int abi, XlsxTableRequest* request);
inline constexpr char kWriteTableXlsxSymbol[] = "TalvexWriteTableXlsx";

namespace ledger {

// Throws std::runtime_error when the module is missing or the file cannot be written.
void WriteTableXlsx(const TableCells& cells, std::string_view sheetName, const std::filesystem::path& path);

} // namespace ledger
