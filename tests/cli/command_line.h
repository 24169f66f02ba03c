#pragma once
// Runs a command line through the system's shell, as a user would type it, and collects its
// standard output (as bytes) and exit status.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <filesystem>
#else
#include <sys/wait.h>
#endif

struct CommandLineRun {
    std::string out;
    int status = -1; // -1 when the command did not exit by itself
};

inline CommandLineRun RunCommandLineOnce(const std::string& command)
{
    CommandLineRun run;
#ifdef _WIN32
    // The command line is UTF-8: as wide text, its Chinese arguments arrive whole (a narrow one
    // would be taken in the ANSI code page). The bytes as written, line ends too.
    const std::u8string utf8(command.begin(), command.end());
    FILE* pipe = _wpopen(std::filesystem::path(utf8).wstring().c_str(), L"rb");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
#ifdef _WIN32
    run.status = _pclose(pipe);
#else
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return run;
}

inline CommandLineRun RunCommandLine(std::string command)
{
#ifdef _WIN32
    // cmd.exe /c drops the first and the last quote of a line with more than two.
    command = '"' + command + '"';
    // On Windows -1 never comes from the command itself (a crash is an NTSTATUS exit code): it
    // means the shell could not be started or waited for, which wine does now and then on a busy
    // machine. The commands the tests run only print, so running one again is harmless.
    CommandLineRun run;
    for (int attempt = 0; attempt < 3 && run.status == -1; ++attempt)
        run = RunCommandLineOnce(command);
    return run;
#else
    return RunCommandLineOnce(command);
#endif
}
