#pragma once
// For the XLSX writer module only: libxlsxwriter tells its failures on standard error, in English,
// and the caller says them in its own words, so standard error goes nowhere while it works.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace xlsx_module {

class QuietStderr {
public:
    QuietStderr() : lock_(Swapping())
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
#ifdef _WIN32
        const int null = ::open("NUL", O_WRONLY | O_CLOEXEC);
#else
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
#endif
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    // Two writes at once would each put back the other's /dev/null.
    static std::mutex& Swapping()
    {
        static std::mutex swapping;
        return swapping;
    }
    std::lock_guard<std::mutex> lock_;
    int saved_ = -1;
};

} // namespace xlsx_module
