#pragma once
// Where no output of the ledger may go: over the open ledger, its journals, or any SQLite file.
//
//   if (const std::optional<std::string> why = ledger::OutputRefusal(&book, path, shown, "报表"))
//       refuse(*why);
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ledger {

class Ledger;

// Why no output may be written at `path`, as "<shown> 是…，<what>不能写在那里"; nothing when it
// may. Refused: the open ledger's file or its journals (`book` may be null), and any SQLite
// database, journal or write-ahead log (another ledger, or anyone's database), known by its
// first bytes.
std::optional<std::string> OutputRefusal(const Ledger* book, const std::filesystem::path& path,
                                         std::string_view shown, std::string_view what);

// What a use case throws, before it writes anything, for an output OutputRefusal refuses; what()
// is its text. The command line tells it as a usage error, the window as the save's error.
class OwnFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws OwnFileError when OutputRefusal refuses `path`. Every use case that writes a file calls
// it first, and the front ends call it for the files they write themselves.
void RefuseOwnFile(const Ledger* book, const std::filesystem::path& path, std::string_view shown,
                   std::string_view what);

} // namespace ledger
