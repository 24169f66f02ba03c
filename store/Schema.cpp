// The schema of version 1 as it was first written, the checks a file passes on opening, and the
// upgrades from an older version.
#include "store/Schema.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Text.h"
#include "store/History.h"
#include "store/Migrations.h"
#include "payroll/PayRow.h"
#include "store/Sql.h"

namespace ledger::schema {

namespace fs = std::filesystem;
using namespace sql;

namespace {

// Version 1 as every ledger of that version has it; later versions change it only by upgrades.
constexpr const char* kVersion1 =
    "CREATE TABLE people(id INTEGER PRIMARY KEY, id_number TEXT NOT NULL UNIQUE, "
    "id_type TEXT NOT NULL, name TEXT NOT NULL);\n"
    "CREATE TABLE months(month INTEGER PRIMARY KEY, rows INTEGER NOT NULL, "
    "imported TEXT NOT NULL);\n"
    "CREATE TABLE pay_rows(id INTEGER PRIMARY KEY, person INTEGER NOT NULL, "
    "employee_number TEXT NOT NULL, flags INTEGER NOT NULL, amounts BLOB NOT NULL);\n"
    "CREATE TABLE openings(year INTEGER NOT NULL, person INTEGER NOT NULL, month INTEGER NOT NULL, "
    "income INTEGER NOT NULL, tax_free INTEGER NOT NULL, allowance INTEGER NOT NULL, "
    "special INTEGER NOT NULL, other INTEGER NOT NULL, relief INTEGER NOT NULL, "
    "withheld INTEGER NOT NULL, PRIMARY KEY(year, person)) WITHOUT ROWID;\n"
    "PRAGMA user_version = 1;\n";

// Version 2: employers, and the record of what was done. Version 1 was one employer's file; its
// months' and rows' keys are employer 0's (RowCodec.h), so they stay as they are, the openings
// gain their employer, and a ledger with any rows gets its employer named after the file, without
// a tax id. The record's rows are only ever added: the triggers refuse changing or removing one.
constexpr const char* kVersion2 =
    "CREATE TABLE companies(id INTEGER PRIMARY KEY, tax_id TEXT UNIQUE, name TEXT NOT NULL, "
    "city TEXT NOT NULL DEFAULT '');\n"
    "CREATE TABLE openings_v2(company INTEGER NOT NULL, year INTEGER NOT NULL, person INTEGER NOT NULL, "
    "month INTEGER NOT NULL, income INTEGER NOT NULL, tax_free INTEGER NOT NULL, "
    "allowance INTEGER NOT NULL, special INTEGER NOT NULL, other INTEGER NOT NULL, "
    "relief INTEGER NOT NULL, withheld INTEGER NOT NULL, PRIMARY KEY(company, year, person)) WITHOUT ROWID;\n"
    "INSERT INTO openings_v2 SELECT 0, year, person, month, income, tax_free, allowance, special, other, "
    "relief, withheld FROM openings;\n"
    "DROP TABLE openings;\n"
    "ALTER TABLE openings_v2 RENAME TO openings;\n"
    "CREATE TABLE history(id INTEGER PRIMARY KEY, at TEXT NOT NULL, who TEXT NOT NULL, "
    "action TEXT NOT NULL, company INTEGER, month TEXT, file TEXT, sha256 TEXT, rows INTEGER);\n";

void ToVersion2(Connection* db, const fs::path& path)
{
    Execute(db, kVersion2, path);
    Execute(db, db->Behaviour().historyTriggers, path);
    Statement any(db, "SELECT EXISTS(SELECT 1 FROM months) OR EXISTS(SELECT 1 FROM openings)", path);
    any.Step();
    if (any.Int(0) == 0)
        return; // a new ledger: its first import makes its employer
    Statement make(db, "INSERT INTO companies(id, tax_id, name, city) VALUES(0, NULL, ?, '')", path);
    make.Bind(1, FirstCompanyName(db, path)).Run();
}

// Version 3: the two sheets a month files beside its wages, the year-end bonus (全年一次性奖金) and
// labour paid per payment (劳务报酬), each row as the sheet had it in its place (`line`, from 0),
// and which of the two sheets a month of an employer has. `month` is YYYYMM.
constexpr const char* kVersion3 =
    "CREATE TABLE income_sheets(company INTEGER NOT NULL, month INTEGER NOT NULL, kind TEXT NOT NULL, "
    "rows INTEGER NOT NULL, imported TEXT NOT NULL, PRIMARY KEY(company, month, kind));\n"
    "CREATE TABLE bonus_rows(company INTEGER NOT NULL, month INTEGER NOT NULL, line INTEGER NOT NULL, "
    "person INTEGER NOT NULL, employee_number TEXT NOT NULL, bonus INTEGER NOT NULL, "
    "tax_free INTEGER NOT NULL, other INTEGER NOT NULL, donation INTEGER NOT NULL, relief INTEGER NOT NULL, "
    "treaty_relief INTEGER NOT NULL, PRIMARY KEY(company, month, line));\n"
    "CREATE INDEX bonus_rows_person ON bonus_rows(company, person, month);\n"
    "CREATE TABLE labour_rows(company INTEGER NOT NULL, month INTEGER NOT NULL, line INTEGER NOT NULL, "
    "person INTEGER NOT NULL, employee_number TEXT NOT NULL, kind TEXT NOT NULL, income INTEGER NOT NULL, "
    "tax_free INTEGER NOT NULL, health_insurance INTEGER NOT NULL, deferred_pension INTEGER NOT NULL, "
    "other INTEGER NOT NULL, taxes INTEGER NOT NULL, relief INTEGER NOT NULL, "
    "treaty_relief INTEGER NOT NULL, PRIMARY KEY(company, month, line));\n"
    "CREATE INDEX labour_rows_person ON labour_rows(company, person, month);\n";

// Version 4: the payroll run's. Each employer's housing-fund rate and pay items, and for a month
// that came from a wage list, what it was run with (its city, rate, items and funds, the last
// two as tab-separated text) and per person its bases and amounts (run_rows: the key of the pay
// row it goes with; its amounts packed as the pay rows' are, items then the employee's and the
// employer's shares).
constexpr const char* kVersion4 =
    "CREATE TABLE payrun_settings(company INTEGER NOT NULL PRIMARY KEY, housing_fund_rate TEXT NOT NULL);\n"
    "CREATE TABLE pay_items(company INTEGER NOT NULL, position INTEGER NOT NULL, name TEXT NOT NULL, "
    "kind TEXT NOT NULL, PRIMARY KEY(company, position), UNIQUE(company, name));\n"
    "CREATE TABLE run_months(month INTEGER PRIMARY KEY, company INTEGER NOT NULL, city TEXT NOT NULL, "
    "housing_fund_rate TEXT NOT NULL, items TEXT NOT NULL, funds TEXT NOT NULL);\n"
    "CREATE TABLE run_rows(id INTEGER PRIMARY KEY, company INTEGER NOT NULL, "
    "contribution_base INTEGER NOT NULL, housing_fund_base INTEGER NOT NULL, amounts BLOB NOT NULL);\n";

void ToVersion3(Connection* db, const fs::path& path) { Execute(db, kVersion3, path); }

void ToVersion4(Connection* db, const fs::path& path) { Execute(db, kVersion4, path); }

// Version 5: a person's record is an employer's. Until now one record served every employer that
// paid the person, and on a server that let one employer's clerk find, check or plant another's
// people; now the same person paid by two employers is two records, as their tax years already
// were, and the pay rows and months say their employer in a column of their own rather than only
// in their keys. Each person keeps their id with the first employer paying them; with every other
// one they get a new id, after the last, and that employer's rows follow them. A person with no
// row left anywhere goes: nobody's figures name them. A run's row keeps its wage list's 备注 for the
// tax sheet; the runs before have none.
constexpr const char* kVersion5 =
    "CREATE TEMP TABLE person_uses AS "
    "SELECT id / 10000000000000 AS company, person FROM pay_rows "
    "UNION SELECT company, person FROM openings UNION SELECT company, person FROM bonus_rows "
    "UNION SELECT company, person FROM labour_rows;\n"
    "CREATE TEMP TABLE person_first AS SELECT person, min(company) AS company FROM person_uses GROUP BY "
    "person;\n"
    "CREATE TEMP TABLE person_records AS SELECT u.company, u.person, u.person AS id FROM person_uses u "
    "JOIN person_first f ON f.person = u.person AND f.company = u.company;\n"
    "INSERT INTO person_records SELECT u.company, u.person, "
    "(SELECT coalesce(max(id), 0) FROM people) + row_number() OVER (ORDER BY u.company, u.person) "
    "FROM person_uses u JOIN person_first f ON f.person = u.person AND f.company <> u.company;\n"
    "CREATE UNIQUE INDEX person_records_key ON person_records(company, person);\n"
    "CREATE TEMP TABLE person_moves AS SELECT company, person, id FROM person_records WHERE id <> person;\n"
    "CREATE UNIQUE INDEX person_moves_key ON person_moves(company, person);\n"
    "CREATE TABLE people_v5(id INTEGER PRIMARY KEY, company INTEGER NOT NULL, id_number TEXT NOT NULL, "
    "id_type TEXT NOT NULL, name TEXT NOT NULL, UNIQUE(company, id_number));\n"
    "INSERT INTO people_v5(id, company, id_number, id_type, name) "
    "SELECT r.id, r.company, p.id_number, p.id_type, p.name FROM person_records r "
    "JOIN people p ON p.id = r.person ORDER BY r.id;\n"
    "DROP TABLE people;\n"
    "ALTER TABLE people_v5 RENAME TO people;\n"
    "ALTER TABLE pay_rows ADD COLUMN company INTEGER NOT NULL DEFAULT 0;\n"
    "UPDATE pay_rows SET company = id / 10000000000000;\n"
    "ALTER TABLE months ADD COLUMN company INTEGER NOT NULL DEFAULT 0;\n"
    "UPDATE months SET company = month / 1000000;\n"
    "UPDATE pay_rows SET person = (SELECT m.id FROM person_moves m WHERE m.company = pay_rows.company "
    "AND m.person = pay_rows.person) WHERE EXISTS (SELECT 1 FROM person_moves m "
    "WHERE m.company = pay_rows.company AND m.person = pay_rows.person);\n"
    "UPDATE openings SET person = (SELECT m.id FROM person_moves m WHERE m.company = openings.company "
    "AND m.person = openings.person) WHERE EXISTS (SELECT 1 FROM person_moves m "
    "WHERE m.company = openings.company AND m.person = openings.person);\n"
    "UPDATE bonus_rows SET person = (SELECT m.id FROM person_moves m WHERE m.company = bonus_rows.company "
    "AND m.person = bonus_rows.person) WHERE EXISTS (SELECT 1 FROM person_moves m "
    "WHERE m.company = bonus_rows.company AND m.person = bonus_rows.person);\n"
    "UPDATE labour_rows SET person = (SELECT m.id FROM person_moves m WHERE m.company = labour_rows.company "
    "AND m.person = labour_rows.person) WHERE EXISTS (SELECT 1 FROM person_moves m "
    "WHERE m.company = labour_rows.company AND m.person = labour_rows.person);\n"
    "DROP TABLE person_moves;\n"
    "DROP TABLE person_records;\n"
    "DROP TABLE person_first;\n"
    "DROP TABLE person_uses;\n"
    "ALTER TABLE run_rows ADD COLUMN note TEXT NOT NULL DEFAULT '';\n";

void ToVersion5(Connection* db, const fs::path& path)
{
    Execute(db, kVersion5, path);
    // On a server each row is tied to its employer and person by the server's own constraints,
    // so that no clerk's row can point at, or take the key of, another employer's.
    if (const char* constraints = db->Behaviour().employerConstraints)
        Execute(db, constraints, path);
}

// Upgrades are added here, each a function from its version to the next, and never changed once
// released: ledgers of every older version run them in turn.
const std::vector<Migration>& OwnMigrations()
{
    static const std::vector<Migration> migrations = {{1, &ToVersion2}, {2, &ToVersion3}, {3, &ToVersion4},
                                                      {4, &ToVersion5}, {5, &ToVersion6}, {6, &ToVersion7},
                                                      {7, &ToVersion8}, {8, &ToVersion9}};
    return migrations;
}

[[noreturn]] void Refuse(const fs::path& path, const std::string& why)
{
    throw LedgerError(Described(path) + " " + why + "，未作任何改动");
}

[[noreturn]] void RefuseNewer(const fs::path& path, int version, int target)
{
    Refuse(path,
           "由更新版本的 Talvex 写入（账本版本 " + std::to_string(version) + "，本程序只支持到版本 " +
               std::to_string(target) + "）");
}

// PRAGMA user_version, or -1 when the file cannot be read as a database.
int UserVersion(Connection* connection) { return connection->SchemaVersion(); }

std::int64_t TableCount(Connection* db, const fs::path& path)
{
    Statement tables(db, "SELECT count(*) FROM sqlite_master", path);
    tables.Step();
    return tables.Int(0);
}

std::int64_t LedgerTableCount(Connection* db, const fs::path& path)
{
    Statement tables(db,
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                     "name IN ('people', 'months', 'pay_rows', 'openings')",
                     path);
    tables.Step();
    return tables.Int(0);
}

void WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error(std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        throw std::runtime_error(std::strerror(errno));
}

// Copies the ledger (version `version`) to "<file>.v<version>.bak" beside it, or, when that is
// there already, to the first free "<file>.v<version>.<n>.bak": an earlier copy is never
// overwritten. The copy is 0600 like the ledger, and on the disk before the upgrade starts.
fs::path CopyAside(const fs::path& path, int version)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        if (!in)
            Refuse(path, std::string("需要升级，但无法读取以备份：") + std::strerror(errno));
        bytes = s.str();
    }
    const std::string stem = path.string() + ".v" + std::to_string(version);
    for (int n = 1; n < 100; ++n) {
        const fs::path copy = n == 1 ? stem + ".bak" : stem + "." + std::to_string(n) + ".bak";
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            Refuse(path, "需要升级，但无法建立备份 " + copy.string() + "：" + std::strerror(errno));
        try {
            WriteAll(fd, bytes);
        } catch (const std::runtime_error& e) {
            ::close(fd);
            std::error_code ignored;
            fs::remove(copy, ignored);
            Refuse(path, "需要升级，但无法写入备份 " + copy.string() + "：" + e.what());
        }
        ::close(fd);
        return copy;
    }
    Refuse(path, "需要升级，但旁边的备份文件太多，请先移走 " + stem + ".*.bak");
}

// Upgrades an older ledger under the write lock, so that of two programs opening it the second
// waits and then finds it upgraded. All steps are one transaction: a failure leaves the file as
// it was, and the copy made for it is removed again.
void Upgrade(Connection* db, const fs::path& path, std::span<const Migration> migrations)
{
    const int target = Version(migrations);
    Transaction tx(db, path);
    const int version = UserVersion(db);
    if (version > target)
        RefuseNewer(path, version, target);
    if (version == target)
        return; // upgraded meanwhile by another program
    // An upgrade rewrites tables whole: it starts only from a file that is sound throughout.
    if (const std::vector<std::string> damage = Damage(db, path, DamageCheck::kQuick); !damage.empty())
        Refuse(path, "已损坏（" + damage.front() + "）");
    const fs::path copy = CopyAside(path, version);
    try {
        RunMigrations(db, path, migrations, version);
        history::Entry upgrade;
        upgrade.action = "upgrade";
        history::Record(db, path, upgrade);
        tx.Commit();
    } catch (const std::exception& e) {
        std::error_code ignored;
        fs::remove(copy, ignored);
        Refuse(path, "无法从版本 " + std::to_string(version) + " 升级（" + e.what() + "）");
    }
}

} // namespace

std::vector<std::string> Damage(Connection* db, const fs::path& path, DamageCheck how)
{
    return db->CheckPages(how == DamageCheck::kFull, path).value_or(std::vector<std::string>());
}

std::string FirstCompanyName(Connection* db, const fs::path& /*path*/)
{
    const std::string& named = db->Name();
    // A file's name may hold what an employer's may not (a line end, U+202E): those are left out.
    std::string name;
    for (std::size_t i = 0; i < named.size();) {
        char32_t cp = 0;
        const std::size_t n = std::max<std::size_t>(DecodeUtf8(named, i, cp), 1);
        if (!HasControlCharacter(std::string_view(named).substr(i, n)))
            name.append(named, i, n);
        i += n;
    }
    return name.empty() ? "扣缴单位" : name;
}

void SetVersion(Connection* db, int version, const fs::path& path) { db->SetSchemaVersion(version, path); }

void RunMigrations(Connection* db, const fs::path& path, std::span<const Migration> migrations, int from)
{
    for (std::size_t i = static_cast<std::size_t>(from) - 1; i < migrations.size(); ++i) {
        migrations[i].upgrade(db, path);
        SetVersion(db, migrations[i].from + 1, path);
    }
}

void CreateSchema(Connection* db, const fs::path& path, std::span<const Migration> migrations)
{
    // A new ledger starts at version 1 and takes the upgrades like any other.
    Execute(db, kVersion1, path);
    RunMigrations(db, path, migrations, 1);
}

std::span<const Migration> Migrations() { return OwnMigrations(); }

int Version(std::span<const Migration> migrations)
{
    for (std::size_t i = 0; i < migrations.size(); ++i)
        if (migrations[i].from != static_cast<int>(i) + 1 || !migrations[i].upgrade)
            throw std::logic_error("ledger upgrades must go one version at a time from version 1");
    return static_cast<int>(migrations.size()) + 1;
}

void CreateEmptyFile(const fs::path& path)
{
    const fs::path folder = path.parent_path();
    if (!folder.empty() && !fs::exists(folder)) {
        std::vector<fs::path> missing;
        for (fs::path p = folder; !p.empty() && !fs::exists(p); p = p.parent_path())
            missing.push_back(p);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
                throw LedgerError("无法建立文件夹 " + it->string() + "：" + std::strerror(errno));
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return; // made by someone else just now: opened and checked as any existing file
        throw LedgerError("无法建立" + Described(path) + "：" + std::strerror(errno));
    }
    ::close(fd);
}

void Prepare(Connection* db, const fs::path& path, OpenMode mode, std::span<const Migration> migrations)
{
    const int target = Version(migrations);
    int version = UserVersion(db);
    if (version < 0)
        Refuse(path, "不是 Talvex 账本，或已损坏（" + db->LastError() + "）");
    if (version == 0 && mode == OpenMode::kExisting)
        Refuse(path,
               TableCount(db, path) == 0 ? "还不是账本（只有导入工资表或期初数时才建立账本）"
                                         : "是 SQLite 数据库，但不是 Talvex 账本");
    if (version == 0) {
        // Looked at again under the write lock: of two imports into a new ledger, the second
        // waits here for the first and then finds its schema.
        Transaction tx(db, path);
        version = UserVersion(db);
        if (version == 0) {
            if (TableCount(db, path) != 0)
                Refuse(path, "是 SQLite 数据库，但不是 Talvex 账本");
            CreateSchema(db, path, migrations);
            version = target;
        }
        tx.Commit();
    }
    if (version > target)
        RefuseNewer(path, version, target);
    // Another program's database may carry a version number too; ours has these tables.
    if (LedgerTableCount(db, path) != 4)
        Refuse(path, "是 SQLite 数据库，但不是 Talvex 账本");
    if (version < target)
        Upgrade(db, path, migrations);
}

} // namespace ledger::schema
