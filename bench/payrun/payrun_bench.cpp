// Times the payroll run of a month of 100,000 people (read the wage list, work out everyone's
// contributions, store the month and its tax rows) beside the ledger's import of the same
// people's tax sheet (the ratio is what counts), and reading the run back as its JSON report.
// The scratch folder is under $TMPDIR; put it on a real disk, since a store's cost includes its
// fsyncs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ledger/Ledger.h"
#include "ledger/PayrollRun.h"
#include "formats/RunReport.h"
#include "tests/ledger/resident_id.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* const kTaxId = "91350100M000100Y43";

// A city with every fund, the rounding kinds and a fixed amount.
payrun::ContributionRules Rules()
{
    return payrun::ContributionRules::Parse(R"({"cities": {"上海": {
  "pension": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "8", "employer": "16",
               "rounding": "cent", "source": "bench"}],
  "medical": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "2", "employer": "10",
               "employee_fixed": "3.00", "rounding": "cent", "source": "bench"}],
  "unemployment": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "0.5",
                    "employer": "0.5", "rounding": "jiao-up", "source": "bench"}],
  "injury": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "0", "employer": "0.16",
              "rounding": "cent", "source": "bench"}],
  "housing_fund": [{"from": "2025-01", "floor": "2690", "ceiling": "37302", "employee_min": "5",
                    "employee_max": "7", "rounding": "yuan", "source": "bench"}]}}})",
                                            "bench");
}

// A wage list as a clerk keeps one: four pay items of each kind, a base for some, two of the
// 累计 deductions.
void WriteWageList(const fs::path& path, long people)
{
    std::ofstream out(path, std::ios::binary);
    out << "工号,姓名,证件类型,证件号码,基本工资,岗位津贴,绩效奖金,交通补贴,午餐补助,考勤扣款,工会费,"
           "缴费基数,公积金基数,累计子女教育,累计住房租金\n";
    char line[512];
    for (long i = 1; i <= people; ++i) {
        const long wage = 5000 + (i * 37) % 40000;
        const int n =
            std::snprintf(line, sizeof line,
                          "E%06ld,员工%ld,居民身份证,%s,%ld.%02ld,800,%ld.00,300,%d,%ld,20,%s,,2000.00,"
                          "1500.00\n",
                          i, i, ledger_test::PersonId(static_cast<int>(i)).c_str(), wage, i % 100, wage / 10,
                          i % 3 == 0 ? 0 : 450, i % 7, i % 4 == 0 ? "8000" : "");
        out.write(line, n);
    }
}

// The tax sheet of the same people: the figures the run gave them, as the tax client's template.
void WriteTaxSheet(const fs::path& path, const payrun::RunMonth& run)
{
    std::ofstream out(path, std::ios::binary);
    out << "工号,姓名,证件类型,证件号码,本期收入,本期免税收入,基本养老保险费,基本医疗保险费,失业保险费,"
           "住房公积金,累计子女教育,累计住房租金\n";
    for (const payrun::RunPerson& p : run.people)
        out << p.employeeNumber << ',' << p.name << ',' << p.idType << ',' << p.idNumber << ','
            << money::FormatMoney(p.gross) << ',' << money::FormatMoney(p.taxFree) << ','
            << money::FormatMoney(p.employee[0]) << ',' << money::FormatMoney(p.employee[1]) << ','
            << money::FormatMoney(p.employee[2]) << ',' << money::FormatMoney(p.employee[4])
            << ",2000.00,1500.00\n";
}

ledger::Ledger Employer(const fs::path& path)
{
    ledger::Ledger book = ledger::Ledger::Open(path);
    book.AddCompany({kTaxId, "甲公司", "上海"});
    book.UseCompany(kTaxId);
    book.SetPayItems({{"基本工资", ledger::PayItemKind::kEarning},
                      {"岗位津贴", ledger::PayItemKind::kEarning},
                      {"绩效奖金", ledger::PayItemKind::kEarning},
                      {"交通补贴", ledger::PayItemKind::kTaxFree},
                      {"午餐补助", ledger::PayItemKind::kTaxFree},
                      {"考勤扣款", ledger::PayItemKind::kDeduction},
                      {"工会费", ledger::PayItemKind::kAfterTax}});
    book.SetHousingFundRate("7");
    return book;
}

void Check(const ledger::ImportResult& r, const char* what)
{
    if (r.status == ledger::ImportStatus::kImported)
        return;
    std::fprintf(stderr, "%s refused: %s %s\n", what, r.message.c_str(),
                 r.badRows.empty() ? "" : r.badRows[0].reason.c_str());
    std::exit(1);
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "talvex-payrun-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path dir = pattern;
    const long people = 100000;
    const fs::path list = dir / "wage-list.csv";
    WriteWageList(list, people);
    const payrun::ContributionRules rules = Rules();

    // Best of three each, a fresh ledger every time: the first month adds everyone.
    double run = 1e300, import = 1e300, read = 1e300;
    for (int r = 0; r < 3; ++r) {
        ledger::Ledger book = Employer(dir / ("run-" + std::to_string(r) + ".sqlite"));
        auto start = Clock::now();
        Check(payrun::RunPayroll(book, {2025, 1}, rules, list), "the run");
        run = std::min(run, SecondsSince(start));

        start = Clock::now();
        const payrun::RunMonth month = payrun::ReadRun(book, {2025, 1});
        const std::string json = payrun::RunReportJson(month);
        read = std::min(read, SecondsSince(start));

        const fs::path sheet = dir / "tax-sheet.csv";
        if (r == 0)
            WriteTaxSheet(sheet, month);
        ledger::Ledger other = Employer(dir / ("import-" + std::to_string(r) + ".sqlite"));
        start = Clock::now();
        Check(other.ImportMonth({2025, 1}, sheet), "the import");
        import = std::min(import, SecondsSince(start));
    }
    std::printf("payroll run of %ld people: %.3f s (read, compute, store); roster import of their tax sheet "
                "%.3f s; ratio %.2f (target <= 2.0); read back with the tax and its JSON %.3f s; wage list "
                "%.1f MB, ledger %.1f MB; best of three each\n",
                people, run, import, run / import, read, static_cast<double>(fs::file_size(list)) / 1e6,
                static_cast<double>(fs::file_size(dir / "run-0.sqlite")) / 1e6);
    fs::remove_all(dir);
    return 0;
}
