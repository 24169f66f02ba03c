#pragma once
// A person's 部门: one department, or their pay split between several by percentages
// ("研发部:33;销售部:33;管理部:34"), and each amount split so that its parts add up to it to the cent.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/RunLine.h"

namespace payrun {

// How a person without a department, the employer's department "", is shown.
inline constexpr std::string_view kUnassignedDepartment = "未分配部门";
// A share in millionths of the whole: percentages keep up to four decimals.
inline constexpr std::int64_t kWholeShare = 1000000;

struct DepartmentShare {
    std::string name; // "" for a person without one
    std::int64_t share = kWholeShare; // of kWholeShare
    bool operator==(const DepartmentShare&) const = default;
};

struct DepartmentsCell {
    std::vector<DepartmentShare> shares; // in the cell's order; adding up to kWholeShare
    std::string problem; // why the cell cannot be read; empty when it can
};

// Reads a 部门 cell: empty gives the one department ""; a name alone, the whole to it; else
// NAME:PERCENT parts between ";" or "；" (":" or "：", a "%" after the figure allowed), whole or
// decimal percentages above 0 adding up to exactly 100, each name once. The caller names the cell.
DepartmentsCell ParseDepartments(std::string_view cell);

// `amount` split by the shares' percentages, largest remainder: each part is its exact share
// rounded down (towards zero), and the cents left over go one each to the largest remainders,
// the earlier department on a tie. The parts add up to `amount`. Throws std::invalid_argument for
// shares that are not ParseDepartments' (none, or not adding up to the whole).
std::vector<Cents> SplitAmount(Cents amount, const std::vector<DepartmentShare>& shares);

// The person's every amount split so; one person a share, in the shares' order, with the
// department's name in `department` (one share: the person as they are, `department` the name).
std::vector<RunPerson> SplitPerson(const RunPerson& person, const std::vector<DepartmentShare>& shares);

// The name as a table shows it: kUnassignedDepartment for "".
std::string DepartmentText(std::string_view name);

} // namespace payrun
