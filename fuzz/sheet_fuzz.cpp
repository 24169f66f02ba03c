// libFuzzer target for the sheet readers: any bytes, read as a file (CSV, XLSX or .xls, told apart as
// for a pay sheet) and as CSV text, either give a sheet within the limits or a SheetError, never
// a crash, a runaway or unbounded memory; and a sheet read, the checks of every kind of sheet the
// ledger imports list its bad cells or refuse it, never crash.
#include "formats/IncomeSheets.h"
#include "formats/Sheet.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Check(const ledger::Sheet& sheet)
{
    if (sheet.size() > ledger::kMaxRows || sheet.CellCount() > ledger::kMaxCells)
        std::abort();
    int last = 0;
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        const ledger::Sheet::Row row = sheet[r];
        if (row.number <= last || row.size() > ledger::kMaxColumns)
            std::abort();
        last = row.number;
        for (std::size_t c = 0; c <= row.size(); ++c)
            (void)row[c];
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The XLSX reader takes a path, as minizip opens the archive itself.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("talvex_sheet_fuzz_" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(size));
    try {
        Check(ledger::ReadSheet(file));
    } catch (const ledger::SheetError&) {}
    std::filesystem::remove(file);
    try {
        const ledger::Sheet sheet = ledger::ParseCsv(bytes);
        Check(sheet);
        for (const auto parse : {+[](const ledger::Sheet& s) { (void)ledger::ParsePaySheet(s); },
                                 +[](const ledger::Sheet& s) { (void)ledger::ParseBonusSheet(s); },
                                 +[](const ledger::Sheet& s) { (void)ledger::ParseLabourSheet(s); }}) {
            try {
                parse(sheet);
            } catch (const ledger::SheetError&) {}
        }
    } catch (const ledger::SheetError&) {}
    return 0;
}
