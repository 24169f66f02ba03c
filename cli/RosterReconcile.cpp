// talvex-calc roster reconcile: the tax client's export of what was declared for a month, checked
// person by person and income by income against the ledger.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Output.h"
#include "cli/Roster.h"
#include "ledger/ReconcileMonth.h"

namespace cli {

namespace {

constexpr ledger::ReconcileStatus kStatuses[] = {
    ledger::ReconcileStatus::kMatch,
    ledger::ReconcileStatus::kDiffers,
    ledger::ReconcileStatus::kNotFiled,
    ledger::ReconcileStatus::kNotInLedger,
};

std::string Json(ledger::YearMonth month, const ledger::Reconciliation& r)
{
    std::vector<std::string> people;
    people.reserve(r.people.size());
    for (const ledger::ReconciledIncome& p : r.people) {
        std::vector<std::string> differences;
        for (const ledger::Difference& d : p.differences)
            differences.push_back(
                JsonObject().Add("column", d.column).Add("ours", d.ours).Add("theirs", d.theirs).Text());
        people.push_back(JsonObject()
                             .Add("id_number", p.idNumber)
                             .Add("name", p.name)
                             .Add("income", p.income)
                             .Add("status", ledger::StatusName(p.status))
                             .AddJson("differences", JsonArray(differences))
                             .Text());
    }
    JsonObject counts;
    for (const ledger::ReconcileStatus s : kStatuses)
        counts.AddNumber(ledger::StatusName(s),
                         static_cast<std::int64_t>(r.counts[static_cast<std::size_t>(s)]));
    return JsonObject()
               .Add("month", ledger::YearMonthText(month))
               .AddJson("people", JsonArray(people))
               .AddJson("counts", counts.Text())
               .Text() +
        "\n";
}

// The problems, one a line (status, 证件号码, 姓名, 所得项目, what differs), then the counts.
std::string Text(const ledger::Reconciliation& r)
{
    std::string out;
    for (const ledger::ReconciledIncome& p : r.people) {
        if (p.status == ledger::ReconcileStatus::kMatch)
            continue;
        out += std::string(ledger::StatusName(p.status)) + "\t" + Quoted(p.idNumber) + "\t" + Quoted(p.name) +
            "\t" + Quoted(p.income);
        std::string differences;
        for (const ledger::Difference& d : p.differences)
            differences += (differences.empty() ? "" : "；") + d.column + "：账本 " + Quoted(d.ours) +
                "，申报 " + Quoted(d.theirs);
        out += (differences.empty() ? "" : "\t" + differences) + "\n";
    }
    std::string counts;
    for (const ledger::ReconcileStatus s : kStatuses)
        counts += (counts.empty() ? "" : "  ") + std::string(ledger::StatusName(s)) + ": " +
            std::to_string(r.counts[static_cast<std::size_t>(s)]);
    return out + counts + "\n";
}

} // namespace

void ListBadRows(std::string_view file, std::string_view what, const std::vector<ledger::BadRow>& bad)
{
    Complain("roster", std::string(file) + " 有" + std::string(what) + "的行");
    std::string lines;
    for (const ledger::BadRow& b : bad)
        lines += "row " + std::to_string(b.row) + ", " + b.column + ": " + b.reason + "\n";
    std::fflush(stdout);
    std::fwrite(lines.data(), 1, lines.size(), stderr);
}

int RosterReconcile(const Options& options)
{
    if (options.Arguments().size() != 2)
        throw UsageError{"reconcile takes one file: the tax client's export of the month"};
    for (const char* name : {"replace", "output"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with reconcile"};
    const ledger::YearMonth month = RosterMonth(options);
    const bool json = JsonFormat(options);
    std::optional<ledger::Ledger> book = RosterLedgerToRead(options);
    if (!book)
        return kExitFailed;
    const std::string& file = options.Arguments()[1];
    const ledger::MonthReconciliation outcome = ledger::ReconcileMonth(*book, month, file);
    if (!outcome.bad.empty()) {
        ListBadRows(file, "无法核对", outcome.bad);
        return kExitFailed;
    }
    Write(json ? Json(month, outcome.result) : Text(outcome.result));
    return outcome.result.AllMatch() ? kExitOk : kExitFailed;
}

} // namespace cli
