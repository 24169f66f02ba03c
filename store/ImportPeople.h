#pragma once
// An import's people: each row of a sheet given the ledger's person of its 证件号码, the name and
// type the ledger has for them checked against the sheet's. Only the importing files include it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/PayRow.h"
#include "store/Sql.h"
#include "core/TextIndex.h"

namespace ledger::import {

namespace fs = std::filesystem;
using sql::Connection;
using sql::Statement;

// Gives each row the employer's person of its 证件号码, checking the name and type the ledger has
// for them; rows of new people keep 0. `bad` gets the rows that differ; nothing is written while
// anything is bad. The sheet's numbers are one to a row (the sheet's checks see to it), so the
// ledger's people are read once and looked up among them, without a copy of any.
template <class Row>
std::vector<std::int64_t> MatchPeople(Connection* db, const fs::path& path, std::int64_t company,
                                      const std::vector<Row>& rows, std::vector<BadRow>& bad)
{
    std::vector<std::int64_t> ids(rows.size(), 0);
    Statement all(db, "SELECT id, id_number, name, id_type FROM people WHERE company = ?", path,
                  sql::PlainColumns{});
    all.Bind(1, company);
    // An employer's first sheet finds nobody: the sheet's numbers are not indexed for nothing.
    if (!all.Step())
        return ids;
    TextIndex rowOf(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rowOf.Emplace(rows[i].idNumber, static_cast<std::uint32_t>(i));
    do {
        const std::uint32_t* at = rowOf.Find(all.Text(1));
        if (at == nullptr)
            continue;
        const Row& row = rows[*at];
        const std::string_view name = all.Text(2), idType = all.Text(3);
        if (name != row.name)
            bad.push_back(
                BadRow{row.row, "姓名", "账本中证件号码 " + row.idNumber + " 的姓名是 " + std::string(name)});
        // A person is a type and a number: one number under two types is two documents, and
        // taking either for the other would merge two people's years.
        if (idType != row.idType)
            bad.push_back(BadRow{row.row, "证件类型",
                                 "账本中证件号码 " + row.idNumber + " 的证件类型是 " + std::string(idType) +
                                     "，不是 " + row.idType});
        ids[*at] = all.Int(0);
    } while (all.Step());
    return ids;
}

// The same for a ledger on a server, where clerks import at once: the server's function finds
// each of the sheet's people among the employer's, adding those it has not (in the order of their
// numbers), and gives their ids with the name and type it has for them. A person's record is one
// employer's: another employer's people are neither found nor told.
template <class Row>
std::vector<std::int64_t> ServerPeople(Connection* db, const fs::path& path, std::int64_t company,
                                       const std::vector<Row>& rows, std::vector<BadRow>& bad)
{
    std::string numbers = "{", types = "{", names = "{";
    const auto add = [](std::string& list, std::string_view text) {
        list += list.size() == 1 ? "\"" : ",\"";
        for (const char c : text) {
            if (c == '"' || c == '\\')
                list += '\\';
            list += c;
        }
        list += '"';
    };
    for (const Row& row : rows) {
        add(numbers, row.idNumber);
        add(types, row.idType);
        add(names, row.name);
    }
    std::vector<std::int64_t> ids(rows.size(), 0);
    Statement people(
        db, "SELECT ord, person, person_type, person_name FROM talvex_people(?::bigint, ?, ?, ?)", path);
    people.Bind(1, company).Bind(2, numbers + "}").Bind(3, types + "}").Bind(4, names + "}");
    while (people.Step()) {
        const std::int64_t at = people.Int(0) - 1;
        if (at < 0 || at >= static_cast<std::int64_t>(rows.size()))
            continue;
        const Row& row = rows[static_cast<std::size_t>(at)];
        const std::string_view idType = people.Text(2), name = people.Text(3);
        if (name != row.name)
            bad.push_back(
                BadRow{row.row, "姓名", "账本中证件号码 " + row.idNumber + " 的姓名是 " + std::string(name)});
        if (idType != row.idType)
            bad.push_back(BadRow{row.row, "证件类型",
                                 "账本中证件号码 " + row.idNumber + " 的证件类型是 " + std::string(idType) +
                                     "，不是 " + row.idType});
        ids[static_cast<std::size_t>(at)] = people.Int(1);
    }
    return ids;
}

// How an import's new people are added: by the connected role itself, by COPY, as on a file (the
// ledger's owner, who may write the people and take their ids); copied by a clerk into a temporary
// table of its own, for the server's function to add; or, for a clerk who may make no temporary
// table, found and added by the people's function.
enum class NewPeople { kItself, kCopied, kFunction };

inline NewPeople HowPeopleAdded(Connection* db, const fs::path& path)
{
    if (!db->Behaviour().serverAddsPeople)
        return NewPeople::kItself;
    Statement may(db,
                  "SELECT has_table_privilege('people', 'INSERT') AND NOT row_security_active('people') AND "
                  "has_sequence_privilege(pg_get_serial_sequence('people', 'id'), 'USAGE'), "
                  "has_database_privilege(current_database(), 'TEMPORARY')",
                  path);
    if (!may.Step())
        return NewPeople::kFunction;
    return may.Int(0) != 0 ? NewPeople::kItself : may.Int(1) != 0 ? NewPeople::kCopied : NewPeople::kFunction;
}

template <class Row>
std::vector<std::int64_t> PeopleOf(Connection* db, const fs::path& path, std::int64_t company,
                                   const std::vector<Row>& rows, std::vector<BadRow>& bad)
{
    // A clerk sees its employers' people only, and the employer's lock keeps others from adding
    // any meanwhile: it matches them as the owner does.
    return HowPeopleAdded(db, path) != NewPeople::kFunction ? MatchPeople(db, path, company, rows, bad)
                                                            : ServerPeople(db, path, company, rows, bad);
}

} // namespace ledger::import
