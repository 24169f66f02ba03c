// Payslips for a whole office: 10,000 people (or the count given) as one PDF, the seconds it took
// and the file's size printed. Run by hand: talvex_slips_bench [COUNT] [FILE.pdf|FILE.xlsx]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "payroll/Payslip.h"
#include "tests/payrun/slip_fixtures.h"

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 10000;
    const std::filesystem::path path =
        argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "talvex_slips_bench.pdf";
    const std::vector<payrun::Payslip> slips = payrun_test::SampleSlips(count);
    const auto start = std::chrono::steady_clock::now();
    payrun::WriteSlips(slips, path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    std::printf("%zu payslips to %s: %.2f s, %.2f MB\n", count, path.string().c_str(), took.count(), mb);
    return 0;
}
