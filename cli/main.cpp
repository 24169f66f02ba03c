// talvex-calc: the calculator's rules on the command line.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

#include "cli/Command.h"
#include "cli/Output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

std::string Usage()
{
    std::string text = "usage: talvex-calc COMMAND [ARGS...]\n\ncommands:\n";
    for (const cli::Command& c : cli::RegisteredCommands()) {
        std::string name = c.name;
        name.resize(std::max<std::size_t>(name.size(), 12), ' ');
        text += "  " + name + " " + c.summary + "\n";
    }
    text += "\n'talvex-calc COMMAND --help' describes a command.\n"
            "\n"
            "exit status:\n"
            "  0  all good\n"
            "  1  a bad input line (the others are still done), an unusable rates store, or a failed\n"
            "     write to standard output\n"
            "  2  misuse: an unknown command or option, a missing or bad option value\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
    // The same bytes as elsewhere: UTF-8 with "\n" line ends, also into a pipe or a file.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
#ifdef SIGPIPE
    // A reader that closes the pipe ends us quietly, as it does other tools, even when the
    // parent left the signal ignored.
    std::signal(SIGPIPE, SIG_DFL);
#endif
    if (argc < 2) {
        cli::Complain({}, "no command given\n" + Usage());
        return cli::kExitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        cli::Write(Usage());
        return cli::FinishOutput(cli::kExitOk);
    }
    const cli::Command* command = cli::FindCommand(argv[1]);
    if (!command) {
        cli::Complain({}, "unknown command '" + cli::Quoted(argv[1]) + "'\n\n" + Usage());
        return cli::kExitUsage;
    }
    return cli::RunCommand(*command, argc - 1, argv + 1);
}
