#include "app/ledger/PayrollLedgerImport.h"

#include "app/ledger/LedgerDatabase.h"
#include "ledger/PayrollRun.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

LedgerImport::LedgerImport(Request request, QObject* parent)
    : QObject(parent), asked(std::move(request)), state(std::make_shared<State>())
{
    // The worker holds the state and copies of what it was asked, never this object.
    workerThread = QThread::create([state = state, kind = asked.kind, month = asked.month,
                                    ledgerPlace = asked.ledger, sheet = LedgerFilePath(asked.sheet),
                                    replace = asked.replace, changeLater = asked.changeLater,
                                    company = asked.company, rules = asked.rules, password = asked.password] {
        try {
            ledger::Ledger worker = OpenLedgerPlace(ledgerPlace, password);
            if (company)
                worker.UseCompany(*company);
            ledger::ImportOptions options;
            options.replace = replace;
            options.askBeforeChangingLater = !changeLater;
            options.cancel = &state->cancel;
            options.progress = [&state](std::size_t done, std::size_t total) {
                state->total = total;
                state->done = done;
            };
            switch (kind) {
            case Kind::kMonth:
                state->result = worker.ImportMonth(month, sheet, options);
                break;
            case Kind::kOpening:
                state->result = worker.ImportOpening(month, sheet, options);
                break;
            case Kind::kBonus:
                state->result = worker.ImportSheet(ledger::SheetKind::kBonus, month, sheet, options);
                break;
            case Kind::kLabour:
                state->result = worker.ImportSheet(ledger::SheetKind::kLabour, month, sheet, options);
                break;
            case Kind::kSeverance:
                state->result = worker.ImportSheet(ledger::SheetKind::kSeverance, month, sheet, options);
                break;
            case Kind::kEarlyRetirement:
                state->result =
                    worker.ImportSheet(ledger::SheetKind::kEarlyRetirement, month, sheet, options);
                break;
            case Kind::kEquity:
                state->result = worker.ImportSheet(ledger::SheetKind::kEquity, month, sheet, options);
                break;
            case Kind::kRun:
                state->result = payrun::RunPayroll(worker, month, *rules, sheet, options);
                break;
            }
        } catch (const std::exception& e) {
            state->error = e.what();
        }
    });
    workerThread->setObjectName(QStringLiteral("ledgerImport"));
    workerThread->setParent(this);
    connect(workerThread, &QThread::finished, this, &LedgerImport::finished);
    workerThread->start();
}

LedgerImport::~LedgerImport()
{
    cancel();
    workerThread->wait();
}

void LedgerImport::cancel() { state->cancel = true; }

std::size_t LedgerImport::rowsDone() const { return state->done; }

std::size_t LedgerImport::rows() const { return state->total; }

std::optional<ledger::YearMonth> MonthInFileName(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("((?:19|20)\\d\\d)[-_.年]?(1[0-2]|0?[1-9])(?!\\d)"));
    const QRegularExpressionMatch m = pattern.match(QFileInfo(fileName).completeBaseName());
    if (!m.hasMatch())
        return std::nullopt;
    return ledger::YearMonth{m.captured(1).toInt(), m.captured(2).toInt()};
}
