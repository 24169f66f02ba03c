// Which connection a ledger's place asks for, and its schema on opening.
#include "store/Open.h"

#include <string>
#include <system_error>

#include "core/ProgramModule.h"
#include "store/Schema.h"
#include "store/postgres/Postgres.h"

namespace ledger::sql {

namespace fs = std::filesystem;

namespace {

// A PostgreSQL ledger's connection, its schema not yet looked at.
OpenedLedger Connect(const std::string& uri)
{
    const fs::path shown = ShownUri(uri);
#ifdef TALVEX_PG_MODULE
    static const auto open =
        reinterpret_cast<OpenPostgresFn>(module::ResolveProgramModule(TALVEX_PG_MODULE, kOpenPostgresSymbol));
    if (open == nullptr)
        throw LedgerError("无法打开" + Described(shown) +
                          "：找不到 PostgreSQL 模块 " TALVEX_PG_MODULE "，它应在程序旁边");
    Connection* db = nullptr;
    std::string error;
    if (!open(kPostgresAbi, uri.c_str(), reinterpret_cast<const char*>(shown.u8string().c_str()), &db,
              &error))
        throw LedgerError(error.empty() ? "无法打开" + Described(shown) + "：PostgreSQL 模块不属于本程序"
                                        : error);
    return {shown, std::unique_ptr<Connection>(db)};
#else
    throw LedgerError("无法打开" + Described(shown) + "：本程序未带 PostgreSQL 支持");
#endif
}

} // namespace

OpenedLedger OpenLedger(const fs::path& where, OpenMode mode, std::span<const Migration> migrations)
{
    if (IsPostgresUri(where.string())) {
        // A server's database gets its schema only from Init: an import never makes one.
        OpenedLedger ledger = Connect(where.string());
        schema::PreparePostgres(ledger.db.get(), ledger.shown, OpenMode::kExisting, migrations);
        return ledger;
    }
    std::error_code error;
    if (!fs::exists(where, error)) {
        if (mode == OpenMode::kExisting)
            throw LedgerError(Described(where) + " 不存在");
        schema::CreateEmptyFile(where);
    }
    OpenedLedger ledger{where, OpenSqlite(where)}; // closes the file if it is refused
    schema::Prepare(ledger.db.get(), where, mode, migrations);
    return ledger;
}

OpenedLedger InitLedger(const fs::path& where)
{
    if (IsPostgresUri(where.string())) {
        OpenedLedger ledger = Connect(where.string());
        schema::PreparePostgres(ledger.db.get(), ledger.shown, OpenMode::kCreate, schema::Migrations());
        return ledger;
    }
    std::error_code error;
    if (fs::exists(where, error) && fs::file_size(where, error) != 0) {
        // Checked as any ledger is (a damaged or foreign file is refused), then refused as there.
        OpenLedger(where, OpenMode::kExisting, schema::Migrations());
        throw LedgerError(Described(where) + " 已是账本，未作任何改动");
    }
    return OpenLedger(where, OpenMode::kCreate, schema::Migrations());
}

} // namespace ledger::sql
