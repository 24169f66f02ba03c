#pragma once
// What the store gives its callers beside its rows: its error, how a ledger is opened, and one
// upgrade of the schema. The use cases (ledger/Ledger.h) give the same names to theirs.
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace ledger::sql {
class Connection;
}

namespace ledger {

// The ledger cannot be used: a damaged file, one from a newer Talvex, another program holding
// it, a failed write. what() says it plainly, in Chinese, naming the file.
class LedgerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// kCreate: an import may make the ledger. kExisting: a missing file, or one that is not yet a
// ledger (such as an empty file), is refused and left as it is.
enum class OpenMode { kCreate, kExisting };

// One upgrade of the ledger's schema, from version `from` to from + 1. It runs inside the
// upgrade's one transaction: throwing rolls every step back. The program's own list is in
// Schema.cpp; a test may open a ledger with a list of its own. `db` is spoken to through
// store/Sql.h (sql::Execute, sql::Statement) in portable SQL, so a step serves both kinds of
// ledger.
struct Migration {
    int from = 0;
    std::function<void(sql::Connection* db, const std::filesystem::path& path)> upgrade;
};

} // namespace ledger
