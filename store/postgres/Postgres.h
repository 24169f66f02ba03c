#pragma once
// A ledger in a PostgreSQL database: telling its URI from a file's path, the portable schema's
// words in PostgreSQL's, and what only a server has (the version table, the upgrade's lock, the
// employers' grants and row-level security). Only the ledger's own files include it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "store/Store.h"

namespace ledger::sql {

class Connection;

// postgresql://… or postgres://… (libpq's URI; its service file, .pgpass and PGPASSWORD apply).
bool IsPostgresUri(std::string_view text);

// The URI without a password, to name the ledger in messages and reports.
std::string ShownUri(std::string_view uri);

// The database's name in the URI (the first employer's name, as a file's stem is for SQLite).
inline std::string DatabaseName(std::string_view uri)
{
    const std::size_t start = uri.find("://") + 3;
    const std::size_t slash = uri.find('/', start);
    if (slash == std::string_view::npos)
        return "ledger";
    std::string_view name = uri.substr(slash + 1);
    name = name.substr(0, name.find('?'));
    return name.empty() ? "ledger" : std::string(name);
}

// The portable DDL in PostgreSQL's words: INTEGER is BIGINT (keys are 64-bit), an INTEGER
// PRIMARY KEY numbers itself as SQLite's does, BLOB is BYTEA; WITHOUT ROWID and PRAGMA lines go.
std::string PortableDdl(std::string_view sql);

// The PostgreSQL connection lives in a module of its own (talvex_pg, Postgres.cpp): libpq brings
// OpenSSL, Kerberos and LDAP with it, which every program linking the ledger would pay at start.
// The ledger loads it the first time a URI is opened. Both sides are built from the same tree.
inline constexpr int kPostgresAbi = 3;
// Exported by the module under this name: connects to `uri` and gives the connection (the
// caller's to delete) in `out`; false with `error` set (naming `shown`) when it cannot, or (with
// `error` empty) for another abi.
using OpenPostgresFn = bool (*)(int abi, const char* uri, const char* shown, Connection** out,
                                std::string* error);
inline constexpr char kOpenPostgresSymbol[] = "TalvexOpenPostgres";

struct Dialect;
// What the server does its own way (the module's connection's; PostgresDdl.cpp).
Dialect PostgresDialect();

} // namespace ledger::sql

namespace ledger::schema {

// The record's triggers for PostgreSQL (the version-2 upgrade's; SQLite has its own), and the
// version-5 upgrade's constraints, which only a server enforces: the module's dialect
// (PostgresDdl.cpp).
extern const char* const kPostgresHistoryTriggers;
extern const char* const kPostgresVersion5;
// The version-6 upgrade's (a run's items tied to their employer and month), the dialect's too.
extern const char* const kPostgresVersion6;
// The version-7 upgrade's statement checks, counted over all of a statement's rows at once.
extern const char* const kPostgresVersion7;
extern const char* const kPostgresLumpRows; // the one-off incomes' rows

// Brings a PostgreSQL database to Version(migrations), as Prepare does for a file: kCreate
// (roster init) makes the schema in an empty database and refuses one with other tables; an
// older schema is upgraded under an advisory lock, so of two clerks one upgrades and the other
// waits and finds it done.
void PreparePostgres(sql::Connection* db, const std::filesystem::path& shown, OpenMode mode,
                     std::span<const Migration> migrations);

// Puts row-level security on every table holding an employer's rows, keyed on the row's employer
// column, and gives every role with a grant its privileges again (after an upgrade added tables),
// taking them from every other role. Run by the ledger's owner.
void SecureTables(sql::Connection* db, const std::filesystem::path& shown);

// Gives `role` what a clerk needs on every table (its rows are then those of its grants).
void GrantTables(sql::Connection* db, const std::filesystem::path& shown, std::string_view role);

// Takes from `role` every privilege on the ledger (its last grant revoked).
void RevokeTables(sql::Connection* db, const std::filesystem::path& shown, std::string_view role);

} // namespace ledger::schema
