#pragma once
// Importing into the payroll ledger from the window: the import itself on a worker thread, with
// its own connection to the ledger file (a ledger is used from one thread at a time), and the
// month a sheet's file name gives.
#include "app/ledger/LedgerFiles.h"
#include "ledger/Ledger.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QThread;

namespace payrun { // (moc does not read the C++20 headers the rules' own header includes)
class ContributionRules;
}

class LedgerImport : public QObject {
    Q_OBJECT
public:
    // The month's wage sheet (工资薪金), opening figures, the month's bonus (全年一次性奖金) or
    // labour (劳务报酬) sheet, or a wage list (工资表) the payroll run computes the month from.
    enum class Kind { kMonth, kOpening, kBonus, kLabour, kRun, kSeverance, kEarlyRetirement, kEquity };
    struct Request {
        Kind kind = Kind::kMonth;
        ledger::YearMonth month; // the month, or the month the opening figures come before
        QString ledger;
        QString sheet;
        bool replace = false;
        // The clerk has been told whose tax in later months the month's wages change, and agreed;
        // until then the import stops short of changing any (ImportStatus::kChangesLater).
        bool changeLater = false;
        // The employer's tax id ("" for the one without), when the ledger holds several.
        std::optional<std::string> company;
        // kRun: the contribution rules the employer's city is computed with.
        std::shared_ptr<const payrun::ContributionRules> rules;
        // A database's password as typed for this session (never stored); empty for libpq's own.
        QString password;
    };

    // Starts the import at once; finished() follows on this object's thread.
    LedgerImport(Request request, QObject* parent);
    // Cancels an import still running and waits for it: the ledger stays as it was.
    ~LedgerImport() override;

    const Request& request() const { return asked; }
    void cancel();
    // The sheet's rows imported so far and all of them; no rows until the sheet has been read.
    std::size_t rowsDone() const;
    std::size_t rows() const;

    // Once finished: how it ended, or why the ledger could not be used.
    const ledger::ImportResult& result() const { return state->result; }
    const std::optional<std::string>& error() const { return state->error; }

Q_SIGNALS:
    void finished();

private:
    // What the worker writes while it runs, read here once it has finished.
    struct State {
        std::atomic<bool> cancel{false};
        std::atomic<std::size_t> done{0};
        std::atomic<std::size_t> total{0};
        ledger::ImportResult result;
        std::optional<std::string> error;
    };

    Request asked;
    std::shared_ptr<State> state;
    QThread* workerThread;
};

// A month in a sheet's file name (工资2024-05.xlsx, 202405.csv, 2024年5月.csv), if any.
std::optional<ledger::YearMonth> MonthInFileName(const QString& fileName);
