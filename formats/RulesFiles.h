#pragma once
// Where the contribution rules come from: the file shipped with the program, then the user's own
// file, which adds periods or replaces those with the same city, fund and start; or, asked for,
// one file alone.
#include <filesystem>
#include <optional>

#include "payroll/ContributionRules.h"

namespace payrun {

inline constexpr const char* kRulesFileName = "contribution-rules.json";

// The shipped file: beside the program (the build tree), then ../share/talvex/ (installed).
std::optional<std::filesystem::path> FindShippedRules(const std::filesystem::path& programDir);
// $XDG_CONFIG_HOME/Talvex/contribution-rules.json, ~/.config/… when it is unset or empty.
std::optional<std::filesystem::path> UserRulesPath();

struct RulesOptions {
    std::filesystem::path onlyFile; // --rules FILE: this file and nothing else
    std::filesystem::path shippedFile; // found with FindShippedRules when empty
    std::filesystem::path programDir;
    bool userFile = true; // read the user's file when it exists
};

// Throws RulesError for a missing, unreadable or bad file.
ContributionRules ReadRulesFile(const std::filesystem::path& file);
ContributionRules LoadRules(const RulesOptions& options);

} // namespace payrun
