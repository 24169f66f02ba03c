#pragma once
// talvex-calc's subcommands. Each cli/*.cpp registers its own with a static registrar:
//   namespace { const bool registered = RegisterCommand({"name", &Run, "one-line help"}); }
#include <string>
#include <string_view>
#include <vector>

struct Command {
    const char* name;
    // argv[0] is the command's own name; returns the process exit status.
    int (*run)(int argc, char** argv);
    const char* help;
};

// False when a command of that name is already registered.
bool RegisterCommand(Command command);
const std::vector<Command>& RegisteredCommands();  // sorted by name
const Command* FindCommand(std::string_view name);

// Money texts are UTF-16 inside; the terminal gets UTF-8.
std::string ToUtf8(std::u16string_view text);
