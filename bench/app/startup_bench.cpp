// Median time from process start to the main window's first paint, and the resident memory after
// it, of the program and of a bare Qt window, over 10 runs each.
//   talvex_startup_bench <talvex_firstpaint> <bare_firstpaint> [runs]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

long long MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

struct Run {
    double ms;
    double rssKb;
};

bool Once(const std::string& program, Run& run)
{
    const std::string cmd = "'" + program + "' " + std::to_string(MonotonicNs());
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return false;
    const bool ok = std::fscanf(p, "%lf %lf", &run.ms, &run.rssKb) == 2;
    return pclose(p) == 0 && ok;
}

template <typename T> double Median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <talvex_firstpaint> <bare_firstpaint> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
    std::array<std::vector<double>, 2> ms, rss;
    Run warm{};
    Once(argv[1], warm); // warm the file cache for both
    Once(argv[2], warm);
    for (int i = 0; i < runs; ++i)
        for (int k = 0; k < 2; ++k) {
            Run r{};
            if (!Once(argv[1 + k], r)) {
                std::fprintf(stderr, "run of %s failed\n", argv[1 + k]);
                return 1;
            }
            ms[k].push_back(r.ms);
            rss[k].push_back(r.rssKb);
        }
    const double tMs = Median(ms[0]), bMs = Median(ms[1]);
    const double tKb = Median(rss[0]), bKb = Median(rss[1]);
    std::printf("start-up to first paint, median of %d runs\n", runs);
    std::printf("  talvex       %8.1f ms   %8.0f kB resident\n", tMs, tKb);
    std::printf("  bare Qt      %8.1f ms   %8.0f kB resident\n", bMs, bKb);
    std::printf("  ratio        %8.2f (target <= 1.5)   %5.2f (target <= 1.5)\n", tMs / bMs, tKb / bKb);
    return 0;
}
