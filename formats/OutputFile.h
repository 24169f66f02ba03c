#pragma once
// How the ledger's outputs (reports, slips, tax sheets, import sheets) get to their place: whole or
// not at all, and for their user only. Where they may go is the ledger's to say (ledger/OwnFile.h).
//
//   ledger::ReplaceFile(path, [&](const std::filesystem::path& temp) { writeTo(temp); });
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ledger {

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
