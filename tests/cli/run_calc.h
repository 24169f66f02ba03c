#pragma once
// Runs the built talvex-calc with arguments and standard input, and collects both output streams
// and the exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/command_line.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

struct Result {
    std::string out, err;
    int status = -1;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs talvex-calc with the given arguments (no quotes inside) and standard input; `shell` is
// added to the command line (a redirection, a pipe).
inline Result RunCalc(const std::vector<std::string>& args, const std::string& input = "",
                      [[maybe_unused]] const std::string& shell = "")
{
    const std::string dir = testing::TempDir();
    // Unique per process: several builds may run these tests at once. And per run: under wine a
    // program's first window starts the desktop's process, which keeps the files it was started
    // with open for good.
    static int runs = 0;
    const std::string name = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
        "_" + std::to_string(getpid()) + "_" + std::to_string(++runs);
    const std::string in = dir + "talvex_cli_" + name + ".in";
    const std::string err = dir + "talvex_cli_" + name + ".err";
    std::ofstream(in, std::ios::binary) << input;
    std::string cmd = std::string("\"") + TALVEX_CALC_PATH + "\"";
#ifdef _WIN32
    for (const auto& a : args)
        cmd += " \"" + a + "\"";
    cmd += " < \"" + in + "\" 2> \"" + err + "\"";
#else
    for (const auto& a : args)
        cmd += " '" + a + "'";
    cmd += " < \"" + in + "\" 2> \"" + err + "\" " + shell;
#endif
    const CommandLineRun run = RunCommandLine(cmd);
    Result r;
    r.out = run.out;
    r.status = run.status;
    r.err = ReadFile(err);
    std::remove(in.c_str());
    std::remove(err.c_str());
    return r;
}
