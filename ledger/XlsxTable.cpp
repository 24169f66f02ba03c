// A sheet of cells through the XLSX writer module, loaded from beside the program as the report's
// writer is.
#include "ledger/XlsxTable.h"

#include <stdexcept>

#include "core/ProgramModule.h"
#include "ledger/XlsxReport.h"

namespace ledger {

std::size_t WriteXlsxTable(const XlsxTable& table, const std::filesystem::path& path)
{
    static const auto write = reinterpret_cast<WriteTableXlsxFn>(
        module::ResolveProgramModule(TALVEX_XLSX_MODULE, kWriteTableXlsxSymbol));
    if (write == nullptr)
        throw std::runtime_error(std::string("找不到 XLSX 写出模块 ") + TALVEX_XLSX_MODULE +
                                 "，它应在程序旁边");
    XlsxTableRequest request;
    request.table = &table;
    request.path = path.string();
    request.moneyText = [](iit::Cents cents) { return iit::FormatMoney(cents); };
    if (!write(kXlsxTableAbi, &request))
        throw std::runtime_error(request.error.empty() ? "无法写入 " + path.string() : request.error);
    return request.textMoneyCells;
}

} // namespace ledger
