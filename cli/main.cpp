// talvex-calc: the calculator's rules on the command line.
#include <cstdio>
#include <cstring>

#include "cli/Commands.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs("usage: talvex-calc COMMAND [ARGS...]\n\ncommands:\n", out);
    for (const Command& c : RegisteredCommands()) std::fprintf(out, "  %-12s %s\n", c.name, c.help);
    std::fputs("\n'talvex-calc COMMAND --help' describes a command.\n", out);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
    // The same bytes as elsewhere: UTF-8 with "\n" line ends, also into a pipe or a file.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    const Command* command = FindCommand(argv[1]);
    if (!command) {
        std::fprintf(stderr, "talvex-calc: unknown command '%s'\n\n", argv[1]);
        PrintUsage(stderr);
        return 2;
    }
    return command->run(argc - 1, argv + 1);
}
