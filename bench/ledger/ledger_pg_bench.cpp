// Times the ledger on PostgreSQL: a first month of 100,000 people, by the owner and by a clerk (a
// role with a grant, under row-level security), beside psql's \copy of the same CSV into a table
// of the same columns (the ratio is what counts) and beside the floor, a bare COPY of the rows the
// import wrote into tables with the same indexes; December's report for 100,000 people with the
// eleven months before it; and ten clerks (processes) importing ten employers of 10,000 people
// each at once beside one such import alone. The server is the tests' throwaway one
// (tests/ledger/pg/pg_server.sh: Unix socket, fsync off), started here, or the one whose socket
// folder TALVEX_BENCH_PGHOST names (with the roles office and postgres).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/Ledger.h"
#include "payroll/TaxId.h"
#include "tests/ledger/resident_id.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* const kHeading =
    "工号,姓名,证件类型,证件号码,本期收入,本期免税收入,基本养老保险费,基本医疗保险费,失业保险费,"
    "住房公积金,累计子女教育,累计继续教育,累计住房贷款利息,累计住房租金,累计赡养老人,"
    "累计3岁以下婴幼儿照护,累计个人养老金,企业(职业)年金,商业健康保险,税延养老保险,其他,"
    "准予扣除的捐赠额,减免税额,备注";

// The same sheet as the file ledger's bench: people first..first+count-1.
void WriteSheet(const fs::path& path, long first, long count, int month)
{
    std::ofstream out(path, std::ios::binary);
    out << kHeading << "\n";
    char line[512];
    for (long i = first; i < first + count; ++i) {
        const long wage = 5000 + (i * 37) % 60000;
        const int n = std::snprintf(
            line, sizeof line,
            "E%06ld,员工%ld,居民身份证,%s,%ld.%02ld,0,%ld.00,%ld.00,%ld.50,%ld.00,%d.00,0,%d.00,0,"
            "%d.00,0,0,0,0,0,0,0,0,\n",
            i, i, ledger_test::PersonId(static_cast<int>(i)).c_str(), wage, i % 100, wage * 8 / 100,
            wage * 2 / 100, wage / 200, wage * 12 / 100, 2000 * month, 1000 * month, 3000 * month);
        out.write(line, n);
    }
}

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

std::string g_host;

std::string Uri(const std::string& db, const std::string& role = "office")
{
    return "postgresql://" + role + "@/" + db + "?host=" + g_host + "&port=5432";
}

// psql running each of `sql` (its -c) in turn.
void Psql(const std::string& role, const std::string& db, const std::vector<std::string>& sql)
{
    std::string command = "psql -X -q -v ON_ERROR_STOP=1 -d 'host=" + g_host + " port=5432 user=" + role +
        " dbname=" + db + "'";
    for (const std::string& s : sql)
        command += " -c \"" + s + "\"";
    Run(command + " >/dev/null");
}

void Psql(const std::string& role, const std::string& db, const std::string& sql)
{
    Psql(role, db, std::vector<std::string>{sql});
}

// The c-th employer's 纳税人识别号.
std::string TaxId(int c)
{
    char first17[18];
    std::snprintf(first17, sizeof first17, "91110108MA%07d", c);
    return first17 + std::string(1, *ledger::TaxIdCheckCharacter(first17));
}

// A fresh database with a ledger and `companies` employers in it.
std::string NewLedger(const std::string& db, int companies)
{
    Psql("postgres", "postgres", "DROP DATABASE IF EXISTS " + db);
    Psql("postgres", "postgres", "CREATE DATABASE " + db + " OWNER office");
    ledger::Ledger book = ledger::Ledger::Init(Uri(db));
    for (int c = 0; c < companies; ++c)
        book.AddCompany({TaxId(c), "单位" + std::to_string(c), ""});
    return Uri(db);
}

// Lets `role` work on the first employer.
void GrantFirst(const std::string& uri, const std::string& role)
{
    ledger::Ledger book = ledger::Ledger::Open(uri, ledger::Ledger::OpenMode::kExisting);
    book.UseCompany(TaxId(0));
    book.Grant(role);
}

int ImportOne(const std::string& uri, int company, const std::string& sheet, int month)
{
    ledger::Ledger book = ledger::Ledger::Open(uri, ledger::Ledger::OpenMode::kExisting);
    book.UseCompany(TaxId(company));
    const ledger::ImportResult r = book.ImportMonth({2024, month}, sheet);
    if (r.status != ledger::ImportStatus::kImported) {
        std::fprintf(stderr, "import refused: %s %s\n", r.message.c_str(),
                     r.badRows.empty() ? "" : r.badRows[0].reason.c_str());
        return 1;
    }
    return 0;
}

double TimeImport(const std::string& uri, const std::string& sheet, int month)
{
    const auto start = Clock::now();
    if (ImportOne(uri, 0, sheet, month) != 0)
        std::exit(1);
    return SecondsSince(start);
}

// Imports in processes of their own (this program started again), all at once; the wall time.
double TimeClerks(const std::string& uri, const std::vector<std::string>& sheets,
                  const std::vector<int>& companies)
{
    std::fflush(stdout);
    const auto start = Clock::now();
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const pid_t child = fork();
        if (child == 0) {
            const std::string company = std::to_string(companies[i]);
            execl("/proc/self/exe", "talvex_ledger_pg_bench", "--import", uri.c_str(), company.c_str(),
                  sheets[i].c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(child);
    }
    bool ok = true;
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!ok) {
        std::fprintf(stderr, "a clerk's import failed\n");
        std::exit(1);
    }
    return SecondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string_view(argv[1]) == "--import")
        return ImportOne(argv[2], std::atoi(argv[3]), argv[4], 1);
    std::string pattern = (fs::temp_directory_path() / "talvex-pg-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path dir = pattern;
    const char* given = std::getenv("TALVEX_BENCH_PGHOST");
    const bool own = given == nullptr || *given == '\0';
    g_host = own ? "/tmp/talvex-pg-bench-" + std::to_string(getpid()) : given;
    if (own)
        Run("bash '" TALVEX_PG_SERVER_SCRIPT "' start '" + g_host + "'");

    // A first month: everyone new.
    const long people = 100000;
    const fs::path sheet = dir / "sheet.csv";
    WriteSheet(sheet, 1, people, 1);
    fs::permissions(dir, fs::perms::all, fs::perm_options::add);
    double first = 1e300, clerk = 1e300, copy = 1e300, floor = 1e300;
    for (int r = 0; r < 3; ++r)
        first = std::min(first, TimeImport(NewLedger("bench_first", 1), sheet.string(), 1));
    for (int r = 0; r < 3; ++r) {
        GrantFirst(NewLedger("bench_clerk", 1), "clerk1");
        clerk = std::min(clerk, TimeImport(Uri("bench_clerk", "clerk1"), sheet.string(), 1));
    }
    std::string columns;
    for (int c = 1; c <= 24; ++c)
        columns += (c == 1 ? "c" : ", c") + std::to_string(c) + " text";
    for (int r = 0; r < 3; ++r) {
        Psql("office", "bench_first", "DROP TABLE IF EXISTS sheet; CREATE TABLE sheet(" + columns + ")");
        const auto start = Clock::now();
        Psql("office", "bench_first",
             "\\copy sheet FROM '" + sheet.string() + "' WITH (FORMAT csv, HEADER true)");
        copy = std::min(copy, SecondsSince(start));
    }
    // The floor: the people and rows the import wrote, copied bare into tables with the same indexes
    // (no trigger, no row-level security, no constraint but the unique keys).
    const fs::path peopleFile = dir / "people.txt", rowsFile = dir / "rows.txt";
    Psql(
        "office", "bench_first",
        {"\\copy people TO '" + peopleFile.string() + "'", "\\copy pay_rows TO '" + rowsFile.string() + "'"});
    for (int r = 0; r < 3; ++r) {
        Psql("office", "bench_first",
             "DROP TABLE IF EXISTS floor_people, floor_rows; CREATE TABLE floor_people(LIKE people INCLUDING "
             "INDEXES); CREATE TABLE floor_rows(LIKE pay_rows INCLUDING INDEXES)");
        const auto start = Clock::now();
        Psql("office", "bench_first",
             {"\\copy floor_people FROM '" + peopleFile.string() + "'",
              "\\copy floor_rows FROM '" + rowsFile.string() + "'"});
        floor = std::min(floor, SecondsSince(start));
    }
    std::printf(
        "import 100000 people, first month, owner: %.3f s; psql \\copy %.3f s; ratio %.2f (target <= 2.5); "
        "floor (bare COPY, same indexes) %.3f s, ratio %.2f; best of three\n",
        first, copy, first / copy, floor, floor / copy);
    std::printf(
        "import 100000 people, first month, clerk (row-level security): %.3f s; ratio %.2f (target <= 3); "
        "floor ratio %.2f; best of three\n",
        clerk, clerk / copy, floor / copy);

    // December with eleven months before it.
    const std::string year = NewLedger("bench_year", 1);
    for (int m = 1; m <= 12; ++m) {
        WriteSheet(sheet, 1, people, m);
        TimeImport(year, sheet.string(), m);
    }
    {
        const ledger::Ledger book = ledger::Ledger::Open(year, ledger::Ledger::OpenMode::kExisting);
        double best = 1e300;
        for (int r = 0; r < 3; ++r) {
            const auto start = Clock::now();
            const ledger::MonthReport report = book.Report({2024, 12});
            best = std::min(best, SecondsSince(start));
        }
        std::printf(
            "report 2024-12, 100000 people, 1.2 M rows behind: %.3f s (target <= 0.3 s), best of three\n",
            best);
    }

    // Ten clerks, ten employers of 10,000 people each, against one of them alone.
    const std::string office = NewLedger("bench_clerks", 10);
    std::vector<std::string> sheets;
    std::vector<int> companies;
    for (int c = 0; c < 10; ++c) {
        const fs::path path = dir / ("clerk-" + std::to_string(c) + ".csv");
        WriteSheet(path, 1 + 10000L * c, 10000, 1);
        sheets.push_back(path.string());
        companies.push_back(c);
    }
    const std::string alone = NewLedger("bench_alone", 1);
    const double one = TimeClerks(alone, {sheets[0]}, {0});
    const double ten = TimeClerks(office, sheets, companies);
    std::printf("ten clerks importing ten employers of 10000 people at once: %.3f s; one alone %.3f s; "
                "ratio %.2f (target <= 3)\n",
                ten, one, ten / one);

    for (const char* db : {"bench_first", "bench_clerk", "bench_year", "bench_clerks", "bench_alone"})
        Psql("postgres", "postgres", std::string("DROP DATABASE IF EXISTS ") + db);
    if (own)
        Run("bash '" TALVEX_PG_SERVER_SCRIPT "' stop '" + g_host + "'");
    fs::remove_all(dir);
    return 0;
}
