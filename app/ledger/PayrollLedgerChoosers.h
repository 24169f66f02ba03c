#pragma once
// What the payroll ledger window asks the clerk in boxes of their own: a ledger file (or a
// database) to open or make, a sheet to import and which month it is, and a file to export a month to. Each returns
// nothing when the clerk cancels.
#include "app/ledger/LedgerDatabase.h"
#include "app/ledger/PayrollLedgerImport.h"
#include "ledger/Ledger.h"

#include <QString>

#include <optional>

class QWidget;

namespace platform {
class TSkinData;
}

// A ledger file, starting in `folder`; with `create` a name for a new one (an existing file is
// then opened, never overwritten). To open one, the chooser also has 数据库…, which asks for a
// PostgreSQL database instead.
struct LedgerChoice {
    QString file;
    std::optional<DatabaseChoice> database;
};
std::optional<LedgerChoice> ChooseLedger(QWidget* owner, platform::TSkinData* skin, const QString& folder,
                                         bool create);

// A pay sheet, a wage list, or a file of opening figures, to import.
std::optional<QString> ChooseSheetFile(QWidget* owner, LedgerImport::Kind kind);

// Asks which month the sheet is (or, for opening figures, which month they come before),
// proposing `proposed`; for a month's sheet (kMonth) also which of the client's sheets it is:
// 工资薪金, 全年一次性奖金 or 劳务报酬 (kMonth, kBonus, kLabour).
struct ImportChoice {
    ledger::YearMonth month;
    LedgerImport::Kind kind;
};
std::optional<ImportChoice> AskImportMonth(QWidget* owner, platform::TSkinData* skin, LedgerImport::Kind kind,
                                           const QString& sheet, ledger::YearMonth proposed);

struct ExportChoice {
    QString fileName;
    ledger::ReportFormat format;
};

// A file to write a month to, proposing `proposedName`; the name's own suffix decides the format,
// the chosen filter that of a name without one.
std::optional<ExportChoice> ChooseExportFile(QWidget* owner, const QString& proposedName);
