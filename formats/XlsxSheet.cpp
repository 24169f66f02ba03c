// A sheet of cells through the XLSX writer module, loaded from beside the program as the report's
// writer is.
#include "formats/XlsxSheet.h"

#include <stdexcept>

#include "core/ProgramModule.h"
#include "formats/OutputFile.h"
#include "formats/XlsxReport.h"

namespace ledger {

std::size_t WriteXlsxSheet(const XlsxSheet& sheet, const std::filesystem::path& path)
{
    static const auto write = reinterpret_cast<WriteSheetXlsxFn>(
        module::ResolveProgramModule(TALVEX_XLSX_MODULE, kWriteSheetXlsxSymbol));
    if (write == nullptr)
        throw std::runtime_error(std::string("找不到 XLSX 写出模块 ") + TALVEX_XLSX_MODULE +
                                 "，它应在程序旁边");
    XlsxSheetRequest request;
    request.sheet = &sheet;
    request.moneyText = [](iit::Cents cents) { return iit::FormatMoney(cents); };
    ReplaceFile(path, [&](const std::filesystem::path& temp) {
        // In UTF-8, as the module takes it.
        const std::u8string name = temp.u8string();
        request.path.assign(name.begin(), name.end());
        if (!write(kXlsxSheetAbi, &request))
            throw std::runtime_error(request.error.empty() ? "无法写入 " + request.path : request.error);
    });
    return request.textMoneyCells;
}

} // namespace ledger
