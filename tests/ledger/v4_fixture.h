#pragma once
// The ledger of schema version 4 in data/v4 (see its README): the commands whose output it gave
// then, each with the file holding that output. A ledger of that version, file or database, gives
// them again byte for byte after its upgrade.
#include <filesystem>
#include <string>
#include <vector>

namespace v4_fixture {

inline const std::filesystem::path kDir = std::filesystem::path(TALVEX_LEDGER_TEST_DATA) / "v4";
inline constexpr const char* kA = "91350100M000100Y43"; // 甲公司: persons 1 and 2, a payroll run
inline constexpr const char* kB = "91110108MA01000010"; // 乙公司: persons 3 and 2, openings, bonus, labour
inline constexpr const char* kShared = "110105000000000020"; // person 2, paid by both

struct Output {
    std::vector<std::string> args; // the command, then what follows its --ledger
    std::string file;
};

inline std::vector<Output> Outputs()
{
    std::vector<Output> out;
    const std::pair<const char*, const char*> months[] = {
        {kA, "2024-01"}, {kA, "2024-02"}, {kA, "2025-01"}, {kB, "2024-02"}};
    for (const auto& [company, month] : months)
        for (const char* format : {"json", "csv"})
            out.push_back(
                {{"roster", "report", "--company", company, "--month", month, "--format", format},
                 std::string("report-") + (company == std::string(kA) ? "A-" : "B-") + month + "." + format});
    for (const char* company : {kA, kB})
        out.push_back({{"roster", "person", "--company", company, "--id", kShared, "--year", "2024",
                        "--format", "json"},
                       std::string("person2-") + (company == std::string(kA) ? "A" : "B") + "-2024.json"});
    out.push_back({{"payrun", "report", "--company", kA, "--month", "2025-01", "--format", "json"},
                   "payrun-A-2025-01.json"});
    return out;
}

// `args` with "--ledger LEDGER" after the command.
inline std::vector<std::string> WithLedger(std::vector<std::string> args, const std::string& ledger)
{
    args.insert(args.begin() + 1, {"--ledger", ledger});
    return args;
}

} // namespace v4_fixture
