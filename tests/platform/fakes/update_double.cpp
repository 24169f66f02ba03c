// Stands in for the vendor's Update.dll: appends "<window> <address>" for each DoUpdate call to the
// file named by TALVEX_FAKE_UPDATE_LOG.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#define TALVEX_EXPORT extern "C" __declspec(dllexport)
#else
#define TALVEX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TALVEX_EXPORT int DoUpdate(void* window, const char* address)
{
    const char* log = std::getenv("TALVEX_FAKE_UPDATE_LOG");
    if (!log)
        return 0;
    if (std::FILE* f = std::fopen(log, "ab")) { // binary: "\n" on Windows too
        std::fprintf(f, "%" PRIuPTR " %s\n", reinterpret_cast<std::uintptr_t>(window),
                     address ? address : "(null)");
        std::fclose(f);
    }
    return 1;
}
