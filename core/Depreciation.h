#pragma once
// Page 3, "固定资产折旧计算": depreciation per period or per unit of work.
//
// How the page's handlers use these functions (method = cbGDType's selected index, -1 when
// none is selected):
//   UpdateDepreciationLabels    if (auto c = DepreciationLabels(method)) set lblGDYJ, lblGDYT,
//                               lblZJE to c->life, c->used, c->result; otherwise change nothing.
//   UpdateDepreciation          if (auto v = ComputeDepreciation(in)) edtZJE = *v; otherwise
//                               leave edtZJE as it is.
//   cbGDTypeChange              UpdateDepreciationLabels, then UpdateDepreciation.
//   edtGDYZChange               edtGDCZ = ProposedSalvage(edtGDYZ, CalcParams), then
//                               UpdateDepreciation. Writing edtGDCZ raises its change handler
//                               (UpdateDepreciation) when the text changes; both runs read the
//                               shown salvage, so the net effect is DepreciationAfterCostChange.
//   edtGDZJChange (edtGDZJ, edtGDCZ, edtGDYJ, edtGDYT)   UpdateDepreciation.
// A salvage rate saved on the settings page waits for the next cost change.
#include <optional>
#include <string_view>

#include "core/CalcParams.h"

namespace calc {

enum DepreciationMethod : int {
    kStraightLine = 0, // "平均年限法"
    kUnitsOfWork = 1, // "工作量法"
    kDoubleDeclining = 2, // "双倍余额递减法"
};
inline constexpr int kDepreciationMethodCount = 3;

// The combo box items, in index order (UTF-8).
std::string_view DepreciationMethodName(int method);

struct DepreciationCaptions {
    std::string_view life; // lblGDYJ
    std::string_view used; // lblGDYT
    std::string_view result; // lblZJE
};

// Captions of a method (UTF-8); nothing for no selection or an index above 2.
std::optional<DepreciationCaptions> DepreciationLabels(int method);

// (cost × CZL) / 100, the salvage value proposed when the cost changes.
long double ProposedSalvage(long double cost, const TCalcParams& params);

struct DepreciationInputs {
    int method = kStraightLine; // -1: no selection
    long double cost = 0; // edtGDYZ
    long double accumulated = 0; // edtGDZJ
    long double salvage = 0; // edtGDCZ
    long double life = 0; // edtGDYJ
    long double used = 0; // edtGDYT
};

// edtZJE's new value, or nothing when no method is selected. With R = life − used:
//   methods 0 and 1: R > 0: ((cost − accumulated) − salvage) / R, else 0;
//   method 2, double-declining balance: R > 2: ((cost − accumulated) × 2) / life, the salvage
//   playing no part; 0 < R ≤ 2: ((cost − accumulated) − salvage) / R, the last two periods
//   writing the book value down to the salvage; R ≤ 0: 0.
std::optional<long double> ComputeDepreciation(const DepreciationInputs& in);

struct CostChangeResult {
    long double salvage = 0; // written into edtGDCZ
    std::optional<long double> result; // written into edtZJE when set
};

// edtGDYZChange: proposes the salvage and recomputes with its shown value (in.salvage is
// ignored: the cost overwrites a typed salvage).
CostChangeResult DepreciationAfterCostChange(const DepreciationInputs& in, const TCalcParams& params);

} // namespace calc
