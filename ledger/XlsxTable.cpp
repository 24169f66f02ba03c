// Writing a table as XLSX through the module (the report's path does the same for its sheet).
#include "ledger/XlsxTable.h"

#ifndef TALVEX_XLSX_MODULE
#error "TALVEX_XLSX_MODULE (the XLSX writer module's file name) comes from the build"
#endif

#include <stdexcept>

#include "core/ProgramModule.h"

namespace ledger {

void WriteTableXlsx(const TableCells& cells, std::string_view sheetName, const std::filesystem::path& path)
{
    static const auto write = reinterpret_cast<WriteTableXlsxFn>(
        module::ResolveProgramModule(TALVEX_XLSX_MODULE, kWriteTableXlsxSymbol));
    if (write == nullptr)
        throw std::runtime_error(std::string("找不到 XLSX 写出模块 ") + TALVEX_XLSX_MODULE +
                                 "，它应在程序旁边");
    XlsxTableRequest request;
    request.cells = &cells;
    request.sheetName = sheetName;
    request.path = path.string();
    if (!write(kXlsxTableAbi, &request))
        throw std::runtime_error(request.error.empty() ? "无法写入 " + path.string() : request.error);
}

} // namespace ledger
