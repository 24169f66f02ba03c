// The ledger's record of what was done, as the user reads it (written by store/History.h).
#include <string>
#include <utility>
#include <vector>

#include "ledger/Ledger.h"
#include "store/Sql.h"

namespace ledger {

std::vector<HistoryEntry> Ledger::History() const
{
    // The employer's tax id and name as they are now: an employer made by a first import or an
    // upgrade is given its tax id later, and is the same employer.
    std::string sql = "SELECT h.at, h.who, h.action, coalesce(c.tax_id, ''), coalesce(c.name, ''), "
                      "coalesce(h.month, ''), coalesce(h.file, ''), coalesce(h.sha256, ''), h.rows, "
                      "h.rows IS NULL FROM history h LEFT JOIN companies c ON c.id = h.company";
    if (chosen_)
        sql += " WHERE h.company = ? OR h.company IS NULL"; // an upgrade is every employer's
    sql += " ORDER BY h.id";
    sql::Statement each(db_, sql, path_);
    if (chosen_)
        each.Bind(1, *chosen_);
    std::vector<HistoryEntry> out;
    while (each.Step()) {
        HistoryEntry e;
        e.when = each.Text(0);
        e.who = each.Text(1);
        e.action = each.Text(2);
        e.company = {std::string(each.Text(3)), std::string(each.Text(4)), {}};
        e.month = each.Text(5);
        e.file = each.Text(6);
        e.sha256 = each.Text(7);
        if (each.Int(9) == 0)
            e.rows = static_cast<std::size_t>(each.Int(8));
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace ledger
