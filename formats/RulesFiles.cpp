/*
 * Decides which contribution rules files to read and combines them into one set of rules.
 * LoadRules either reads the single file asked for, or reads the shipped file, given or searched
 * for beside the program, and then merges the user's own file into it. Whichever file is chosen
 * goes through ReadRulesFile, which checks its kind and size before the text is parsed. Failures
 * found here leave through FileFails as a RulesError that names the file.
 */
#include "formats/RulesFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace payrun {

namespace {

[[noreturn]] void FileFails(const std::filesystem::path& file, std::string reason)
{
    throw RulesError(file.string(), "", "", 0, "", std::move(reason));
}

} // namespace

std::optional<std::filesystem::path> FindShippedRules(const std::filesystem::path& programDir)
{
    for (const auto& candidate :
         {programDir / kRulesFileName, programDir / ".." / "share" / "talvex" / kRulesFileName}) {
        // With an error code the check does not throw: a candidate that cannot be examined counts
        // as absent, and the next one is tried.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.lexically_normal();
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> UserRulesPath()
{
    std::filesystem::path config;
#ifdef _WIN32
    // The user's roaming application data, where Windows programs keep their settings.
    if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && *appdata)
        return std::filesystem::path(appdata) / "Talvex" / kRulesFileName;
#endif
    // On Windows this is reached only when APPDATA is unset or empty.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        return std::nullopt;
    return config / "Talvex" / kRulesFileName;
}

ContributionRules ReadRulesFile(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        FileFails(file, "文件不存在");
    // A rules file is a few hundred periods; anything far larger is not one.
    constexpr std::uintmax_t kLargest = 16 * 1024 * 1024;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        FileFails(file, "无法读取");
    if (size > kLargest)
        FileFails(file, "文件太大，不像缴费规则文件");
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without end-of-file; unchecked, it
    // would reach the parser as empty text.
    if (!in && !in.eof())
        FileFails(file, "无法读取");
    return ContributionRules::Parse(text, file.string());
}

ContributionRules LoadRules(const RulesOptions& options)
{
    if (!options.onlyFile.empty())
        return ReadRulesFile(options.onlyFile);
    auto shipped = options.shippedFile;
    if (shipped.empty()) {
        const auto found = FindShippedRules(options.programDir);
        if (!found)
            FileFails(options.programDir / kRulesFileName, "找不到随程序提供的缴费规则文件");
        shipped = *found;
    }
    auto rules = ReadRulesFile(shipped);
    if (options.userFile)
        if (const auto user = UserRulesPath()) {
            std::error_code error;
            // A user's file that is not there is normal and skipped, but one that exists and
            // cannot be read or parsed fails the whole load.
            if (std::filesystem::exists(*user, error))
                rules.Merge(ReadRulesFile(*user));
        }
    return rules;
}

} // namespace payrun
