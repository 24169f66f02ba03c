// roster init: a new ledger, the schema in an empty PostgreSQL database; and roster grant, revoke
// and grants: which database roles may see which employer.
#include <string>
#include <vector>

#include "cli/LedgerOptions.h"
#include "cli/Output.h"
#include "cli/Roster.h"

namespace cli {

// Makes a new ledger, and lists, gives or withdraws database roles' access to an employer. The
// roster dispatch calls both functions and passes Grants the action word, so one function serves
// three actions. Options that do not fit are refused first; Grants then opens an existing ledger
// and works on it.
int Init(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"init takes no sheet"};
    for (const char* name : {"company", "month", "replace", "output", "format", "tax-id", "name", "city"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with init"};
    ledger::Ledger::Init(LedgerPath(options));
    return kExitOk;
}

int Grants(const Options& options, const std::string& action)
{
    // --company is not in this list: OpenExisting reads it from the options to settle the
    // employer.
    for (const char* name : {"month", "replace", "output", "tax-id", "name", "city"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with " + action};
    if (action == "grants") {
        if (options.Arguments().size() != 1)
            throw UsageError{"grants takes no role"};
        const bool json = JsonFormat(options);
        std::optional<ledger::Ledger> book = OpenExisting(options, "roster");
        if (!book)
            return kExitFailed;
        std::string out;
        std::vector<std::string> items;
        for (const ledger::Ledger::RoleGrant& g : book->Grants()) {
            // An employer without a tax id leaves an empty field here and null in the json.
            out += g.role + "\t" + g.company.taxId + "\t" + g.company.name + "\n";
            items.push_back(
                JsonObject()
                    .Add("role", g.role)
                    .AddJson("tax_id", g.company.taxId.empty() ? "null" : JsonString(g.company.taxId))
                    .Add("name", g.company.name)
                    .Text());
        }
        Write(json ? JsonObject().AddJson("grants", JsonArray(items)).Text() + "\n" : out);
        return kExitOk;
    }
    // The action word counts as an argument, so the role is the second one.
    if (options.Arguments().size() != 2)
        throw UsageError{action + " takes one database role: " + action + " --company ID ROLE"};
    if (options.Has("format"))
        throw UsageError{"--format does not go with " + action};
    std::optional<ledger::Ledger> book = OpenExisting(options, "roster");
    if (!book)
        return kExitFailed;
    // "grants" has returned above, so anything but "grant" is a revoke. A further action sent here
    // would need its own branch.
    if (action == "grant")
        book->Grant(options.Arguments()[1]);
    else
        book->Revoke(options.Arguments()[1]);
    return kExitOk;
}

} // namespace cli
