#pragma once
// The contract between the ledger and its XLSX writer module (talvex_xlsx). libxlsxwriter brings
// OpenSSL's libcrypto with it, some 1.6 MB that every program linking it pays at start; only the
// module links it, and the ledger loads it the first time a report is written as XLSX. Both sides
// are built from the same tree.
#include <cstddef>
#include <span>
#include <string>

#include "formats/Report.h"
#include "formats/XlsxSheet.h"

// Raised whenever XlsxReportRequest changes, so a module from another build is refused.
inline constexpr int kXlsxReportAbi = 5;

struct XlsxReportRequest {
    // In: the report, its columns in their order (a figure's value is read through its column),
    // the sheet's name and the file to write.
    const ledger::MonthReport* report = nullptr;
    std::span<const ledger::ReportColumn> columns;
    // The month's other tables (the bonus, the labour payments), each a sheet of its own after
    // the wages'.
    std::span<const ledger::ReportSection> sections;
    std::string sheetName;
    std::string path;
    // Money as the ledger writes it in text, for the amounts that go in as text (the module
    // links nothing of the ledger's).
    std::string (*moneyText)(iit::Cents) = nullptr;
    // Out: why the file could not be written, when it could not.
    std::string error;
    // Out: money cells written as text, because a spreadsheet's number would not hold them to the
    // cent.
    std::size_t textMoneyCells = 0;
};

// Exported by the module under this name: true when the file was written; false with `error` set
// when it was not, or (with `error` empty) for another abi.
using WriteReportXlsxFn = bool (*)(int abi, XlsxReportRequest* request);
inline constexpr char kWriteReportXlsxSymbol[] = "TalvexWriteReportXlsx";

// Any other sheet of cells (XlsxSheet.h: the payroll run's report, the payslip strips, the tax
// client's sheets), with an abi of its own.
inline constexpr int kXlsxSheetAbi = 2;

struct XlsxSheetRequest {
    const ledger::XlsxSheet* sheet = nullptr; // in
    std::string path; // in
    std::string (*moneyText)(iit::Cents) = nullptr; // in: as for a report
    std::string error; // out
    std::size_t textMoneyCells = 0; // out
};

using WriteSheetXlsxFn = bool (*)(int abi, XlsxSheetRequest* request);
inline constexpr char kWriteSheetXlsxSymbol[] = "TalvexWriteSheetXlsx";
