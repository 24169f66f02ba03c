// Times the rates' store on the hive file in a scratch folder ($TMPDIR moves it; put it on a real
// disk, since a save's cost is its fsyncs): a load and a save of the ten rates (each save one
// locked, flushed, renamed replace of the file), parsing a hive text of 700 bytes and of 10 MB, and
// loading the rates from behind 10 MB of other keys, plain and deep. Prints the median of several
// runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "winapi/ParamsStore.h"
#include "winapi/RegistryFile.h"
#include "winapi/RegistryHive.h"

namespace {

namespace fs = std::filesystem;

template <class F> double MedianMs(int runs, F&& body)
{
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "talvex-store-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path dir = pattern;
    const fs::path hive = dir / "Talvex" / "registry.reg";

    TCalcParams params;
    {
        HiveFileRegistry reg(hive);
        SaveParamsToRegistry(params, reg);
    }
    const double save = MedianMs(30, [&] {
        HiveFileRegistry reg(hive);
        SaveParamsToRegistry(params, reg);
    });
    const double load = MedianMs(30, [&] {
        HiveFileRegistry reg(hive);
        TCalcParams p;
        LoadParamsFromRegistry(p, reg);
    });
    const std::string small = ReadHiveFile(hive).hive.Serialize();
    const double parseSmall = MedianMs(1001, [&] { (void)RegistryHive::Parse(small); });
    std::string big = small;
    big += "\"Big\"=hex:";
    while (big.size() < 10'000'000)
        big += "00,";
    big += "00\r\n";
    const double parseBig = MedianMs(5, [&] { (void)RegistryHive::Parse(big); });

    std::printf("store: save ten rates      %8.3f ms\n", save);
    std::printf("store: load ten rates      %8.3f ms\n", load);
    std::printf("hive:  parse %5zu bytes     %8.4f ms\n", small.size(), parseSmall);
    std::printf("hive:  parse 10 MB line    %8.3f ms (%.0f MB/s)\n", parseBig, big.size() / 1e3 / parseBig);

    // Loads with 10 MB of keys before the product key: plain keys with a value each, and keys as
    // deep as a path may be, every one branching off at the top.
    const std::string tail = small.substr(small.find("\r\n\r\n") + 4);
    auto loadSeconds = [&](const char* what, const std::function<std::string(int)>& key) {
        std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
        for (int i = 0; text.size() < 10'000'000; ++i)
            text += key(i);
        text += tail;
        const fs::path file = dir / "Load" / "registry.reg";
        fs::create_directories(file.parent_path());
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << text;
        }
        const double ms = MedianMs(5, [&] {
            HiveFileRegistry reg(file);
            TCalcParams p;
            LoadParamsFromRegistry(p, reg);
        });
        std::printf("store: load behind %-12s %8.3f s per 10 MB of keys\n", what,
                    ms / 1e3 * 10e6 / text.size());
    };
    loadSeconds("plain keys", [](int i) {
        return "[HKEY_CURRENT_USER\\Software\\Vendor" + std::to_string(i) +
            "\\Setting]\r\n"
            "\"Value\"=hex:00,00,00,00,00,00,20,40\r\n\r\n";
    });
    std::string deep;
    while (deep.size() + 2 < RegistryHive::kMaxKeyPath - 32)
        deep += "\\k";
    loadSeconds("deep keys",
                [&](int i) { return "[HKEY_CURRENT_USER\\" + std::to_string(i) + deep + "]\r\n"; });

    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
