#pragma once
// The contract between the payroll run and its PDF payslip module (talvex_slips). The module
// links Qt's Gui half to draw and embed the Chinese font; talvex-calc loads it only when slips are
// written as PDF, so every other command starts without Qt. Both sides are built from one tree.
#include <span>
#include <string>
#include <vector>

#include "payroll/Payslip.h"

// Raised whenever SlipsPdfRequest or Payslip changes, so a module from another build is refused.
inline constexpr int kSlipsPdfAbi = 2;

struct SlipsPdfRequest {
    std::span<const payrun::Payslip> slips; // in: at least one
    std::string path; // in: the file to write
    std::string error; // out: why the file could not be written, when it could not
    int pages = 0; // out
    // Out: "姓名（证件号码）" of each slip whose name holds a character no font of the slips' has.
    std::vector<std::string> undrawnNames;
};

// Exported by the module under this name: true when the file was written; false with `error` set
// when it was not, or (with `error` empty) for another abi.
using WriteSlipsPdfFn = bool (*)(int abi, SlipsPdfRequest* request);
inline constexpr char kWriteSlipsPdfSymbol[] = "TalvexWriteSlipsPdf";
