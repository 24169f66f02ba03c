// talvex-calc roster staff: the tax client's staff list beside the ledger's months: who joined
// (paid, not on the list) and who may have left (on it, employed, unpaid for two months), and the
// client's 人员信息采集 import sheet for the joiners; and the rows whose dates the tax client or
// the month's pay contradicts.
#include <string>
#include <vector>

#include "cli/LedgerOptions.h"
#include "cli/Output.h"
#include "cli/Roster.h"
#include "ledger/StaffCheck.h"

namespace cli {

namespace {

template <class People> std::string JsonPeople(const People& people)
{
    std::vector<std::string> items;
    for (const ledger::Person& p : people)
        items.push_back(JsonObject().Add("id_number", p.idNumber).Add("name", p.name).Text());
    return JsonArray(items);
}

std::string JsonProblems(const std::vector<ledger::StaffProblem>& problems)
{
    std::vector<std::string> items;
    for (const ledger::StaffProblem& p : problems)
        items.push_back(JsonObject()
                            .AddNumber("row", p.row)
                            .Add("id_number", p.idNumber)
                            .Add("name", p.name)
                            .Add("reason", p.reason)
                            .Text());
    return JsonArray(items);
}

} // namespace

int RosterStaff(const Options& options)
{
    if (options.Arguments().size() != 2)
        throw UsageError{"staff takes one file: the tax client's staff list (人员信息)"};
    if (options.Has("replace"))
        throw UsageError{"--replace does not go with staff"};
    const ledger::YearMonth month = RosterMonth(options);
    const bool json = JsonFormat(options);
    const std::optional<std::string> output = options.Value("output");
    std::optional<ledger::Ledger> book = RosterLedgerToRead(options);
    if (!book)
        return kExitFailed;
    // Refused before the list is read; the sheet is written once it has been checked.
    RefuseOutputOver(*book, output, "人员信息采集表");
    const std::string& file = options.Arguments()[1];
    const ledger::StaffCheck check = ledger::CheckStaff(*book, month, file);
    if (!check.bad.empty()) {
        ListBadRows(file, "无法读取", check.bad);
        return kExitFailed;
    }
    if (!check.monthBeforeHeld)
        Complain("roster",
                 "warning: 账本没有 " + ledger::YearMonthText(check.monthBefore) +
                     " 月的数据，无法判断谁已连续两个月未发工资，未列出待离职人员");
    const ledger::StaffChanges& changes = check.changes;
    if (output)
        ledger::SaveJoinersSheet(*book, month, changes.joiners, *output, OutputShown(*output));
    if (json) {
        Write(JsonObject()
                  .Add("month", ledger::YearMonthText(month))
                  .AddJson("joiners", JsonPeople(changes.joiners))
                  .AddJson("leavers", JsonPeople(changes.leavers))
                  .AddJson("problems", JsonProblems(changes.problems))
                  .Text() +
              "\n");
    } else {
        std::string out;
        for (const ledger::Person& p : changes.joiners)
            out += "joiner\t" + p.idNumber + "\t" + p.name + "\n";
        // The list's texts made safe for a terminal.
        for (const ledger::Person& p : changes.leavers)
            out += "leaver\t" + Quoted(p.idNumber) + "\t" + Quoted(p.name) + "\n";
        for (const ledger::StaffProblem& p : changes.problems)
            out += "problem\t" + std::to_string(p.row) + "\t" + Quoted(p.idNumber) + "\t" + Quoted(p.name) +
                "\t" + p.reason + "\n";
        Write(out);
    }
    return kExitOk;
}

} // namespace cli
