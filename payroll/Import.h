#pragma once
// What an import is asked and what it gives back: the sheets a month may have, how an import
// ended, its rows refused, and the later months whose tax it changed.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/Money.h"
#include "payroll/PayRow.h" // BadRow
#include "core/YearMonth.h"

namespace ledger {

// The sheets a month of an employer may have: wages (the cumulative method), the year-end bonus
// (全年一次性奖金收入), labour paid per payment (劳务报酬所得), and the one-off incomes taxed on their
// own (payroll/LumpRows.h): a severance, an early retirement's lump sum, a listed company's equity.
enum class SheetKind { kWages, kBonus, kLabour, kSeverance, kEarlyRetirement, kEquity };

// Whether a sheet of `kind` is one of the one-off incomes.
inline bool IsLumpSheet(SheetKind kind)
{
    return kind == SheetKind::kSeverance || kind == SheetKind::kEarlyRetirement || kind == SheetKind::kEquity;
}

enum class ImportStatus {
    kImported,
    kRefused, // badRows (or message, for the whole sheet) says why; the ledger is as it was
    kAlreadyThere, // the month (or the year's opening figures) is there and replace was not asked
    kCancelled, // the cancel flag was set; the ledger is as it was
    // The month's wages would change the tax of later months of its year and
    // ImportOptions::askBeforeChangingLater was set: laterChanges says whose; the ledger is as it was
    kChangesLater,
};

// A later month of the year whose wage tax (and so a run's net pay) a month's wages imported or
// replaced before it changed: whose, with the tax before and after.
struct LaterChange {
    YearMonth month;
    struct Person {
        std::string name;
        std::string idNumber;
        iit::Cents taxBefore = 0;
        iit::Cents taxAfter = 0;
    };
    std::vector<Person> people; // in the month's sheet order
};

struct ImportOptions {
    bool replace = false; // replace the month (or the year's opening figures) if already there
    // Called now and then with the rows done so far and the sheet's rows, from the importing
    // thread; the last call has done == total.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Set from any thread to stop the import; checked between rows.
    const std::atomic<bool>* cancel = nullptr;
    // Month's wages that would change a later month's tax stop short of storing
    // (ImportStatus::kChangesLater), so that the caller can ask first.
    bool askBeforeChangingLater = false;
};

struct ImportResult {
    ImportStatus status = ImportStatus::kImported;
    std::vector<BadRow> badRows; // every one, in row order
    std::string message; // why a sheet was refused as a whole, or is already there
    std::vector<std::string> warnings; // e.g. the columns that were ignored
    std::size_t people = 0; // rows imported
    // Month's wages: the later months of the year whose tax they changed (kImported; a warning
    // says so too) or would change (kChangesLater).
    std::vector<LaterChange> laterChanges;
};

} // namespace ledger
