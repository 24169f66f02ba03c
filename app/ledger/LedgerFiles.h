#pragma once
// How the ledger window names files and months: a file name as the ledger library takes it and
// back, a refusal to write over the ledger as the window says it, a month as the window shows it.
#include "ledger/Ledger.h"
#include "ledger/OwnFile.h"

#include <QString>

#include <filesystem>
#include <exception>
#include <optional>
#include <string_view>

// A file name as the ledger library takes it, and back.
std::filesystem::path LedgerFilePath(const QString& fileName);
QString LedgerFileName(const std::filesystem::path& path);
// Why saving to `fileName` failed, as the window says it: a use case's refusal to write where no
// output may go (OwnFileError), or "无法保存文件 <fileName>：<why>".
QString SaveFailure(const QString& fileName, const std::exception& failure);
// Why nothing may be written at `fileName` (the open ledger `book`, which may be null, its
// journals, any other ledger or SQLite database), as the window says it; nothing when it may.
std::optional<QString> OutputRefused(const ledger::Ledger* book, const QString& fileName,
                                     std::string_view what);
// A month as the window shows it (2024-05).
QString MonthText(ledger::YearMonth month);
