#pragma once
// The ledger file's schema: making a new ledger, checking an existing one, and bringing one of
// an older version up to this Talvex's, one upgrade at a time in one transaction after copying
// the file aside. Only the ledger's own files include it.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "store/Store.h"

namespace ledger::schema {

// The program's own upgrades in order: the first takes version 1 to 2 (employers), and so on.
std::span<const Migration> Migrations();

// The version a ledger has after these upgrades: 1 + their number. Throws std::logic_error when
// they are not a run of single steps from version 1.
int Version(std::span<const Migration> migrations);

// Makes the ledger's folder (only the user may enter the ones we make) and the empty file, 0600
// from the first moment. Nothing when the file is there.
void CreateEmptyFile(const std::filesystem::path& path);

// Brings the open database `db` at `path` to the schema of Version(migrations): a new (empty)
// file gets the schema (kCreate only), and an older ledger is checked throughout (Damage) and
// upgraded. Throws LedgerError, the file as it was, for a damaged file, one that is not a ledger,
// one from a newer Talvex, or an upgrade that failed.
void Prepare(sql::Connection* db, const std::filesystem::path& path, OpenMode mode,
             std::span<const Migration> migrations);

// The file's own check of every page (Connection::CheckPages), each problem found a line; nothing
// when the file is sound, or for a server's database. kQuick leaves out whether each index holds
// its table's rows.
enum class DamageCheck { kQuick, kFull };
std::vector<std::string> Damage(sql::Connection* db, const std::filesystem::path& path, DamageCheck how);

// What both kinds of ledger share. Inside the caller's transaction: makes a new ledger's schema
// (version 1, then every upgrade); runs the upgrades from version `from`, each setting its
// version; sets the version.
void CreateSchema(sql::Connection* db, const std::filesystem::path& path,
                  std::span<const Migration> migrations);
void RunMigrations(sql::Connection* db, const std::filesystem::path& path,
                   std::span<const Migration> migrations, int from);
void SetVersion(sql::Connection* db, int version, const std::filesystem::path& path);

// The name of the employer a first import (or a version-1 upgrade) makes: the file's, or the
// database's.
std::string FirstCompanyName(sql::Connection* db, const std::filesystem::path& path);

} // namespace ledger::schema
