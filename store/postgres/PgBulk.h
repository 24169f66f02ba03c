#pragma once
// What the PostgreSQL module's connection (Postgres.cpp) shares with its bulk statement
// (PgBulk.cpp): the server's messages put plainly, and an import's rows by binary COPY. Only the
// module's own files include it.
#include <libpq-fe.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Sql.h"

namespace ledger::sql {

// libpq's message without its line end.
std::string Trimmed(const char* message);
// Why a statement failed, plainly, from its SQLSTATE.
std::string Why(PGconn* conn, const PGresult* result);

// A column's type as COPY's binary form writes it.
enum class Kind { kText, kInt8, kBytea };

// Where a bulk statement's rows go: "INSERT INTO table(a, b, ...)" taken apart, its `values`
// columns named; none for another head, or more columns than a row's bindings are counted in.
struct BulkTarget {
    std::string table;
    std::string columns; // "(a, b, ...)"
    std::vector<std::string> names;
};
std::optional<BulkTarget> BulkTargetOf(std::string_view head, int values);

// The rows of a COPY … FROM STDIN WITH (FORMAT binary) already begun on `conn`, each column of
// `kinds`; `then`, when not empty, runs once they are in.
std::unique_ptr<BackendStatement> MakeBulk(PGconn* conn, std::vector<Kind> kinds, std::string then,
                                           const std::filesystem::path& path);

} // namespace ledger::sql
