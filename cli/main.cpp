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
#include <shellapi.h>

#include <cwchar>
#include <vector>

#include "core/Text.h"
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

#ifdef _WIN32
// The arguments in UTF-8, as everything else talvex-calc reads: the argv Windows hands to main is
// in the local code page and loses what that cannot hold, such as the capitals given to figures.
class Utf8Arguments {
public:
    Utf8Arguments()
    {
        int count = 0;
        LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
        if (wide == nullptr)
            return;
        for (int i = 0; i < count; ++i)
            FArguments.push_back(ToUtf8(std::u16string(wide[i], wide[i] + std::wcslen(wide[i]))));
        LocalFree(wide);
        for (std::string& a : FArguments)
            FPointers.push_back(a.data());
        FPointers.push_back(nullptr);
    }
    // Replaces main's arguments when the wide ones could be read.
    void Use(int& argc, char**& argv)
    {
        if (FArguments.empty())
            return;
        argc = static_cast<int>(FArguments.size());
        argv = FPointers.data();
    }

private:
    std::vector<std::string> FArguments;
    std::vector<char*> FPointers;
};
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    Utf8Arguments utf8Arguments;
    utf8Arguments.Use(argc, argv);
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
