#pragma once
// The payroll run as figures alone: a month's wage list rows, the employer's pay items and the
// city's contribution rules in; each person's gross, bases and contributions, and the tax
// sheet's row they give, out. Nothing is read or stored here: the run's use case (PayrollRun.h)
// reads the list and stores what this gives.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/ContributionRules.h"
#include "payroll/PayRun.h"

namespace payrun {

// Why the city's rules cannot run a month, or nothing: the city is not in them, or lacks a fund
// the tax sheet has a column for (养老, 医疗, 失业, 住房公积金) and does not say the employer pays
// none.
std::optional<std::string> CityRulesProblem(const ContributionRules& rules, std::string_view city);
// The funds a run in `city` works out, in kFunds' order: those the rules have periods of.
std::vector<Fund> RunFunds(const ContributionRules& rules, std::string_view city);

struct RunInput {
    ledger::YearMonth month;
    std::string city;
    std::optional<Rate> housingFundRate; // the employer's; the period's minimum when absent
    std::vector<ledger::PayItem> items; // the wage list's extra columns are these, then the two bases
};

struct ComputedRun {
    ledger::StoredRun run; // the good rows, in the list's order
    std::vector<ledger::BadRow> bad; // rows whose figures cannot be run, in the list's order
    std::vector<std::string> warnings; // the first word on the city's rules being out of date
    // Why the month cannot be run at all (a month the rules cannot compute, a column's total
    // past one amount), without the file's name; the rest is then of no use.
    std::optional<std::string> refused;
};

// Runs the rows (ParseWageList's, with the items' headings and the two bases as its extra
// columns). CityRulesProblem must have passed.
ComputedRun ComputeRun(const ContributionRules& rules, const RunInput& input,
                       std::vector<ledger::WageRow> rows);

} // namespace payrun
