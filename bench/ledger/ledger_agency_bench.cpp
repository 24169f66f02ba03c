// Times the ledger at an agency's scale: 300 employers of 50 people each, twelve months each, on
// SQLite and (where the build has it) PostgreSQL. A command on one employer should cost about what
// it costs on a ledger holding that employer alone: company list, one employer's import of January
// and of December, and its December report, each beside the same on a ledger of that employer
// alone, with their ratio (target <= 2). The library's calls are timed as a command makes them
// (open, choose the employer, the call); company list also as talvex-calc run whole. The agency's
// ledger is built through the library in this process (PostgreSQL: four processes at once).
//
//   talvex_ledger_agency_bench [sqlite|postgres]    both when neither is named
//
// The PostgreSQL server is the tests' throwaway one (tests/ledger/pg/pg_server.sh), started here,
// or the one whose socket folder TALVEX_BENCH_PGHOST names (with the roles office and postgres).
// The scratch folder is under $TMPDIR; put it on a real disk, since an import's cost includes its
// fsyncs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/Ledger.h"
#include "payroll/TaxId.h"
#include "tests/ledger/resident_id.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEmployers = 300;
constexpr long kPeople = 50;
constexpr int kMeasured = kEmployers / 2; // other employers' data before and after it
constexpr int kRuns = 3; // best of: each run a ledger of its own for the imports
constexpr int kBuilders = 4; // PostgreSQL: processes building the agency's ledger at once

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Best(int times, const std::function<void()>& what)
{
    double best = 1e300;
    for (int i = 0; i < times; ++i) {
        const auto start = Clock::now();
        what();
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

[[noreturn]] void Die(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

// The employer's month in the tax client's full template, as the other ledger benches write it;
// each employer's people are its own.
void WriteSheet(const fs::path& path, int employer, int month)
{
    std::ofstream out(path, std::ios::binary);
    out << "工号,姓名,证件类型,证件号码,本期收入,本期免税收入,基本养老保险费,基本医疗保险费,失业保险费,"
           "住房公积金,累计子女教育,累计继续教育,累计住房贷款利息,累计住房租金,累计赡养老人,"
           "累计3岁以下婴幼儿照护,累计个人养老金,企业(职业)年金,商业健康保险,税延养老保险,其他,"
           "准予扣除的捐赠额,减免税额,备注\n";
    char line[512];
    for (long i = 1 + kPeople * employer; i <= kPeople * (employer + 1); ++i) {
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

// The c-th employer's 纳税人识别号.
std::string TaxId(int c)
{
    char first17[18];
    std::snprintf(first17, sizeof first17, "91110108MA%07d", c);
    return first17 + std::string(1, *ledger::TaxIdCheckCharacter(first17));
}

ledger::Ledger OpenOn(const std::string& where, int employer)
{
    ledger::Ledger book = ledger::Ledger::Open(where, ledger::Ledger::OpenMode::kExisting);
    book.UseCompany(TaxId(employer));
    return book;
}

void Import(ledger::Ledger& book, int month, const fs::path& sheet)
{
    const ledger::ImportResult r = book.ImportMonth({2024, month}, sheet);
    if (r.status != ledger::ImportStatus::kImported)
        Die("import refused: " + r.message + (r.badRows.empty() ? "" : " " + r.badRows[0].reason));
}

// The year of employers from..to-1 (but the measured one), each with the sheets written in `dir`.
void ImportYears(const std::string& where, int from, int to, int step, const fs::path& dir)
{
    const fs::path sheet = dir / "sheet.csv";
    ledger::Ledger book = ledger::Ledger::Open(where, ledger::Ledger::OpenMode::kExisting);
    for (int c = from; c < to; c += step) {
        if (c == kMeasured)
            continue;
        book.UseCompany(TaxId(c));
        for (int m = 1; m <= 12; ++m) {
            WriteSheet(sheet, c, m);
            Import(book, m, sheet);
        }
    }
}

void AddEmployers(const std::string& where, int from, int to)
{
    ledger::Ledger book = ledger::Ledger::Open(where, ledger::Ledger::OpenMode::kCreate);
    for (int c = from; c < to; ++c)
        book.AddCompany({TaxId(c), "单位" + std::to_string(c), ""});
}

// The best times, in seconds, of a command on one kind of ledger.
struct Figures {
    double list = 1e300, listProcess = 1e300, january = 1e300, december = 1e300, report = 1e300;
};

// talvex-calc roster --ledger WHERE company list, its output thrown away.
void RunCompanyList(const std::string& where)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {TALVEX_CALC, "roster", "--ledger", where.c_str(), "company", "list", nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, TALVEX_CALC, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        Die("cannot start " TALVEX_CALC);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die("talvex-calc company list failed on " + where);
}

// January's and December's import of the measured employer, timed on each of `ledgers` (which
// hold none of its months yet; `agency`: every other employer's year), then company list and its
// December's report on the first.
Figures Measure(const std::vector<std::string>& ledgers, const fs::path& dir, bool agency)
{
    for (const int other : {0, kEmployers - 1})
        if (agency && OpenOn(ledgers.front(), other).Months().size() != 12)
            Die("the agency's ledger was not built whole");
    Figures f;
    const fs::path sheet = dir / "measured.csv";
    for (const std::string& where : ledgers) {
        for (int m = 1; m <= 12; ++m) {
            WriteSheet(sheet, kMeasured, m);
            const auto start = Clock::now();
            ledger::Ledger book = OpenOn(where, kMeasured);
            Import(book, m, sheet);
            const double seconds = SecondsSince(start);
            if (m == 1)
                f.january = std::min(f.january, seconds);
            if (m == 12)
                f.december = std::min(f.december, seconds);
        }
    }
    const std::string& where = ledgers.front();
    std::size_t employers = 0, people = 0;
    f.list = Best(5, [&] {
        employers = ledger::Ledger::Open(where, ledger::Ledger::OpenMode::kExisting).Companies().size();
    });
    f.listProcess = Best(5, [&] { RunCompanyList(where); });
    f.report = Best(5, [&] { people = OpenOn(where, kMeasured).Report({2024, 12}).people.size(); });
    if (people != static_cast<std::size_t>(kPeople) || employers == 0)
        Die("the measured employer's report or list came out wrong");
    return f;
}

void PrintLine(const char* backend, const char* what, double agency, double alone)
{
    std::printf("%-10s %-36s agency %8.2f ms, alone %8.2f ms, ratio %5.2f (target <= 2)\n", backend, what,
                agency * 1e3, alone * 1e3, agency / alone);
}

void Print(const char* backend, const Figures& agency, const Figures& alone)
{
    PrintLine(backend, "company list (library)", agency.list, alone.list);
    PrintLine(backend, "company list (talvex-calc process)", agency.listProcess, alone.listProcess);
    PrintLine(backend, "import 2024-01, one employer", agency.january, alone.january);
    PrintLine(backend, "import 2024-12, one employer", agency.december, alone.december);
    PrintLine(backend, "report 2024-12, one employer", agency.report, alone.report);
    std::fflush(stdout);
}

void BenchSqlite(const fs::path& dir)
{
    const fs::path base = dir / "agency.sqlite";
    const auto start = Clock::now();
    AddEmployers(base.string(), 0, kEmployers);
    ImportYears(base.string(), 0, kEmployers, 1, dir);
    const double built = SecondsSince(start);
    std::vector<std::string> agency, alone;
    for (int r = 0; r < kRuns; ++r) {
        const fs::path copy = dir / ("agency-" + std::to_string(r) + ".sqlite");
        fs::copy_file(base, copy);
        // On the disk before it is timed, as a ledger in use is: else the first import's fsync
        // would write the whole copy.
        const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            Die("cannot write " + copy.string());
        ::close(fd);
        agency.push_back(copy.string());
        const fs::path own = dir / ("alone-" + std::to_string(r) + ".sqlite");
        AddEmployers(own.string(), kMeasured, kMeasured + 1);
        alone.push_back(own.string());
    }
    const Figures a = Measure(agency, dir, true);
    const Figures b = Measure(alone, dir, false);
    std::printf("sqlite     %d employers x %ld people x 12 months: %.1f MB, built in %.1f s; best of %d "
                "(imports), of 5 (list, report)\n",
                kEmployers, kPeople, static_cast<double>(fs::file_size(agency.front())) / 1e6, built, kRuns);
    Print("sqlite", a, b);
}

#ifdef TALVEX_PG_SERVER_SCRIPT
std::string g_host;

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        Die("failed: " + command);
}

std::string Uri(const std::string& db)
{
    return "postgresql://office@/" + db + "?host=" + g_host + "&port=5432";
}

void Psql(const std::string& sql)
{
    Run("PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 -d 'host=" + g_host +
        " port=5432 user=postgres dbname=postgres' -c \"" + sql + "\" >/dev/null");
}

std::string NewDatabase(const std::string& db, const std::string& from = "")
{
    Psql("DROP DATABASE IF EXISTS " + db);
    Psql("CREATE DATABASE " + db + " OWNER office" + (from.empty() ? "" : " TEMPLATE " + from));
    if (from.empty())
        ledger::Ledger::Init(Uri(db));
    return Uri(db);
}

void BenchPostgres(const fs::path& dir)
{
    const char* given = std::getenv("TALVEX_BENCH_PGHOST");
    const bool own = given == nullptr || *given == '\0';
    g_host = own ? "/tmp/talvex-pg-agency-" + std::to_string(getpid()) : given;
    if (own)
        Run("bash '" TALVEX_PG_SERVER_SCRIPT "' start '" + g_host + "'");

    const auto start = Clock::now();
    const std::string base = NewDatabase("agency_base");
    AddEmployers(base, 0, kEmployers);
    std::fflush(stdout);
    std::vector<pid_t> builders;
    for (int w = 0; w < kBuilders; ++w) {
        const fs::path folder = dir / ("builder-" + std::to_string(w));
        fs::create_directory(folder);
        const pid_t child = fork();
        if (child == 0) {
            try {
                ImportYears(base, w, kEmployers, kBuilders, folder);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                _exit(1);
            }
            _exit(0);
        }
        builders.push_back(child);
    }
    for (const pid_t child : builders) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Die("building the agency's ledger failed");
    }
    const double built = SecondsSince(start);
    std::vector<std::string> agency, alone;
    std::vector<std::string> databases = {"agency_base"};
    for (int r = 0; r < kRuns; ++r) {
        const std::string copy = "agency_" + std::to_string(r), single = "alone_" + std::to_string(r);
        agency.push_back(NewDatabase(copy, "agency_base"));
        alone.push_back(NewDatabase(single));
        AddEmployers(alone.back(), kMeasured, kMeasured + 1);
        databases.push_back(copy);
        databases.push_back(single);
    }
    const Figures a = Measure(agency, dir, true);
    const Figures b = Measure(alone, dir, false);
    std::printf(
        "postgres   %d employers x %ld people x 12 months, built in %.1f s (%d processes); best of %d "
        "(imports), of 5 (list, report)\n",
        kEmployers, kPeople, built, kBuilders, kRuns);
    Print("postgres", a, b);

    for (const std::string& db : databases)
        Psql("DROP DATABASE IF EXISTS " + db);
    if (own)
        Run("bash '" TALVEX_PG_SERVER_SCRIPT "' stop '" + g_host + "'");
}
#endif

} // namespace

int main(int argc, char** argv)
{
    const std::string_view only = argc > 1 ? argv[1] : "";
    if (argc > 2 || (only != "" && only != "sqlite" && only != "postgres")) {
        std::fprintf(stderr, "usage: talvex_ledger_agency_bench [sqlite|postgres]\n");
        return 2;
    }
    std::string pattern = (fs::temp_directory_path() / "talvex-agency-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path dir = pattern;
    try {
        if (only != "postgres")
            BenchSqlite(dir);
        if (only != "sqlite") {
#ifdef TALVEX_PG_SERVER_SCRIPT
            BenchPostgres(dir);
#else
            std::printf("postgres   not built (no PostgreSQL module)\n");
#endif
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fs::remove_all(dir);
        return 1;
    }
    fs::remove_all(dir);
    return 0;
}
