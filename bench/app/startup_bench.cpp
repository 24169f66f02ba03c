// Median time from process start to the main window's first paint, and the resident memory after
// it, of the program, of a bare Qt window and of a bare Qt window showing Chinese text in the
// program's font, over 10 runs each (taken in turn, so a slow moment of the machine hits all three).
//   talvex_startup_bench <talvex_firstpaint> <bare_firstpaint> <bare_chinese_firstpaint> [runs]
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
    constexpr int kPrograms = 3; // the program, the bare window, the bare Chinese window
    if (argc < 1 + kPrograms) {
        std::fprintf(stderr,
                     "usage: %s <talvex_firstpaint> <bare_firstpaint> <bare_chinese_firstpaint> [runs]\n",
                     argv[0]);
        return 2;
    }
    const int runs = argc > 1 + kPrograms ? std::atoi(argv[1 + kPrograms]) : 10;
    std::array<std::vector<double>, kPrograms> ms, rss;
    Run warm{};
    for (int k = 0; k < kPrograms; ++k)
        Once(argv[1 + k], warm); // warm the file cache for all
    for (int i = 0; i < runs; ++i)
        for (int k = 0; k < kPrograms; ++k) {
            Run r{};
            if (!Once(argv[1 + k], r)) {
                std::fprintf(stderr, "run of %s failed\n", argv[1 + k]);
                return 1;
            }
            ms[k].push_back(r.ms);
            rss[k].push_back(r.rssKb);
        }
    const double tMs = Median(ms[0]), bMs = Median(ms[1]), cMs = Median(ms[2]);
    const double tKb = Median(rss[0]), bKb = Median(rss[1]), cKb = Median(rss[2]);
    std::printf("start-up to first paint, median of %d runs\n", runs);
    std::printf("                          first paint   memory at first paint\n");
    std::printf("  talvex                  %8.1f ms   %8.0f kB resident\n", tMs, tKb);
    std::printf("  bare Qt                 %8.1f ms   %8.0f kB resident\n", bMs, bKb);
    std::printf("  bare Chinese            %8.1f ms   %8.0f kB resident\n", cMs, cKb);
    std::printf("  talvex / bare Qt        %8.2f      %8.2f     (target <= 1.5 each)\n", tMs / bMs,
                tKb / bKb);
    std::printf("  talvex / bare Chinese   %8.2f      %8.2f\n", tMs / cMs, tKb / cKb);
    return 0;
}
