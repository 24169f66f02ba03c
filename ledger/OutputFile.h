#pragma once
// Where the ledger's outputs (reports, slips, tax sheets, import sheets) go and how they get there:
// whole or not at all, for their user only, and never over a ledger.
//
//   if (const std::optional<std::string> why = ledger::OutputRefusal(&book, path, shown, "报表"))
//       refuse(*why);
//   ledger::ReplaceFile(path, [&](const std::filesystem::path& temp) { writeTo(temp); });
#include <filesystem>
#include <functional>
#include <optional>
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

// Makes the file at `path` (the file a link there points to) through `write`, which fills a new,
// empty temporary file beside it (its user's only: 0600). Only once `write` returned and the
// file is on the disk does it replace `path`, keeping the rights of a file it replaces; on any
// failure the temporary file goes and `path` is as it was. Throws std::runtime_error, naming
// `path` ("无法写入 …"), or what `write` threw, the temporary file's name replaced by `path`.
void ReplaceFile(const std::filesystem::path& path,
                 const std::function<void(const std::filesystem::path& temp)>& write);

// Writes `text` to `path` through ReplaceFile.
void WriteTextFile(std::string_view text, const std::filesystem::path& path);

} // namespace ledger
