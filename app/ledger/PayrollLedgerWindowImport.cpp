// The window's import flow: a sheet chosen, the import started on its worker, its progress shown,
// and how it ended told (a refused sheet's bad rows, a month already there to replace). While an
// import runs the window reads nothing from the ledger, and closing it asks first.
#include "app/ledger/PayrollLedgerWindow.h"

#include "app/ledger/ContributionRulesDialog.h"
#include "app/ledger/PayrollLedgerChoosers.h"
#include "app/ledger/PayrollLedgerModel.h"
#include "app/pages/PageKit.h"
#include "payroll/ContributionRules.h"
#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

ledger::YearMonth NextMonth(ledger::YearMonth m)
{
    return m.month == 12 ? ledger::YearMonth{m.year + 1, 1} : ledger::YearMonth{m.year, m.month + 1};
}

// What an import brings, as the status line and the replace prompt name it.
QString WhatImported(LedgerImport::Kind kind, const QString& month)
{
    switch (kind) {
    case LedgerImport::Kind::kOpening:
        return QStringLiteral("%1 之前的期初数").arg(month);
    case LedgerImport::Kind::kBonus:
        return QStringLiteral("%1 的全年一次性奖金").arg(month);
    case LedgerImport::Kind::kLabour:
        return QStringLiteral("%1 的劳务报酬").arg(month);
    case LedgerImport::Kind::kSeverance:
        return QStringLiteral("%1 的解除劳动关系一次性补偿收入").arg(month);
    case LedgerImport::Kind::kEarlyRetirement:
        return QStringLiteral("%1 的提前退休一次性补贴").arg(month);
    case LedgerImport::Kind::kEquity:
        return QStringLiteral("%1 的上市公司股权激励").arg(month);
    case LedgerImport::Kind::kMonth:
    case LedgerImport::Kind::kRun:
        break;
    }
    return month;
}

} // namespace

void PayrollLedgerWindow::closeEvent(QCloseEvent* event)
{
    if (import) {
        const auto answer =
            platform::MessageBox(this, QStringLiteral("正在导入。要取消导入并关闭窗口吗？"), windowTitle(),
                                 platform::MsgIcon::Question, platform::MsgButtons::YesNo);
        if (answer != platform::MsgResult::Yes) {
            event->ignore();
            return;
        }
        // The ledger stays as it was; importDone() follows as the worker stops.
        import->cancel();
    }
    QWidget::closeEvent(event);
}

void PayrollLedgerWindow::chooseImport(ImportKind kind)
{
    const std::optional<QString> chosenSheet = ChooseSheetFile(this, kind);
    if (!chosenSheet)
        return;
    const QString& sheet = *chosenSheet;
    const bool month = kind != ImportKind::kOpening;
    // The month the file's name gives, or the one after the ledger's newest, or this month.
    ledger::YearMonth proposed{QDate::currentDate().year(), QDate::currentDate().month()};
    if (const auto named = MonthInFileName(sheet))
        proposed = *named;
    else if (const std::vector<ledger::YearMonth> months =
                 book ? book->Months() : std::vector<ledger::YearMonth>{};
             !months.empty() && month)
        proposed = NextMonth(months.back());
    if (const std::optional<ImportChoice> chosen = AskImportMonth(this, skin, kind, sheet, proposed))
        startImport(chosen->kind, chosen->month, sheet);
}

bool PayrollLedgerWindow::startImport(ImportKind kind, ledger::YearMonth month, const QString& sheet,
                                      bool replace, bool changeLater)
{
    if (import)
        return false;
    LedgerImport::Request request{kind,        month,   ledgerPath, sheet,           replace,
                                  changeLater, company, nullptr,    databasePassword};
    if (kind == ImportKind::kRun) {
        // Read here, so that a bad rules file is told as such and not as a ledger that cannot be used.
        try {
            request.rules = std::make_shared<const payrun::ContributionRules>(ProgramContributionRules());
        } catch (const std::exception& e) {
            pagekit::ShowError(this, QStringLiteral("无法读取缴费规则：\n") + pagekit::Text(e.what()));
            return false;
        }
    }
    import = new LedgerImport(std::move(request), this);
    connect(import, &LedgerImport::finished, this, &PayrollLedgerWindow::importDone);
    problemsPanel->hide();
    setStatus(QStringLiteral("正在导入 %1（%2）…").arg(QFileInfo(sheet).fileName(), MonthText(month)));
    progressBar->setRange(0, 0); // busy until the sheet has been read and its rows counted
    progressBar->show();
    cancelButton->show();
    enableControls();
    progressTimer->start();
    return true;
}

void PayrollLedgerWindow::showProgress()
{
    if (!import || import->rows() == 0)
        return;
    const std::size_t rows = import->rows();
    const std::size_t done = std::min(import->rowsDone(), rows);
    // The bar counts in thousandths, so that a sheet of any size fits its int range.
    progressBar->setRange(0, 1000);
    progressBar->setValue(static_cast<int>(done * 1000 / rows));
    progressBar->setFormat(QStringLiteral("%1 / %2 行").arg(done).arg(rows));
}

void PayrollLedgerWindow::importDone()
{
    // Deleted once this handler is done with it; the window is free for the next import now.
    LedgerImport* job = import;
    job->deleteLater();
    import = nullptr;
    progressTimer->stop();
    progressBar->hide();
    cancelButton->hide();

    const LedgerImport::Request& asked = job->request();
    const QString month = MonthText(asked.month);
    const QString sheetName = QFileInfo(asked.sheet).fileName();
    const bool isMonth = asked.kind != ImportKind::kOpening;
    const QString what = WhatImported(asked.kind, month);
    if (job->error()) {
        setStatus(QStringLiteral("未能导入 %1，账本未改变。").arg(what));
        enableControls();
        pagekit::ShowError(this, QStringLiteral("无法使用这个账本：\n") + pagekit::Text(*job->error()));
        Q_EMIT importFinished();
        return;
    }
    const ledger::ImportResult& r = job->result();
    switch (r.status) {
    case ledger::ImportStatus::kImported: {
        // The worker made the file when there was none; this window reads it from now on.
        const std::optional<ledger::YearMonth> select = isMonth ? std::optional(asked.month) : shownMonth();
        if (book) {
            showCompanies(); // another clerk may have added one meanwhile
            showMonths(select);
        } else {
            openLedger(ledgerPath, false, select);
        }
        setStatus(QStringLiteral("已导入 %1：%2 人。").arg(what).arg(r.people));
        QStringList warnings;
        for (const std::string& w : r.warnings)
            warnings << pagekit::Text(w);
        if (!warnings.isEmpty())
            showProblems(QStringLiteral("提示：") + warnings.join(QStringLiteral("；")), {});
        break;
    }
    case ledger::ImportStatus::kRefused: {
        setStatus(QStringLiteral("未导入 %1，账本未改变。").arg(what));
        QString text = r.badRows.empty()
            ? QStringLiteral("文件被拒绝：") + pagekit::Text(r.message)
            : QStringLiteral("%1 有 %2 处错误，整个文件未导入：").arg(sheetName).arg(r.badRows.size());
        showProblems(text, r.badRows);
        break;
    }
    case ledger::ImportStatus::kCancelled:
        setStatus(QStringLiteral("已取消导入 %1，账本未改变。").arg(what));
        break;
    case ledger::ImportStatus::kChangesLater: {
        setStatus({});
        enableControls();
        const QString question =
            QStringLiteral("%1 会改变其后月份已算出的个税（工资表计算的月份，实发工资也随之改变），"
                           "已发的工资条和已报的税款将与账本不符：\n%2\n\n要继续导入吗？")
                .arg(what, pagekit::Text(ledger::LaterChangesText(r.laterChanges)));
        if (platform::MessageBox(this, question, windowTitle(), platform::MsgIcon::Question,
                                 platform::MsgButtons::YesNo) == platform::MsgResult::Yes) {
            if (startImport(asked.kind, asked.month, asked.sheet, asked.replace, true))
                return; // importFinished() follows the import that goes on
        }
        setStatus(QStringLiteral("未导入 %1，账本未改变。").arg(what));
        break;
    }
    case ledger::ImportStatus::kAlreadyThere: {
        setStatus({});
        QString question;
        switch (asked.kind) {
        case ImportKind::kMonth:
        case ImportKind::kRun:
            question =
                QStringLiteral("账本中已有 %1。要用 %2 替换这个月吗？\n其后各月的预扣税额会随之重新计算。")
                    .arg(month, sheetName);
            break;
        case ImportKind::kOpening:
            question = QStringLiteral("账本中已有 %1 年的期初数。要用 %2 替换它们吗？")
                           .arg(asked.month.year)
                           .arg(sheetName);
            break;
        case ImportKind::kBonus:
        case ImportKind::kLabour:
        case ImportKind::kSeverance:
        case ImportKind::kEarlyRetirement:
        case ImportKind::kEquity:
            question = QStringLiteral("账本中已有 %1。要用 %2 替换它吗？").arg(what, sheetName);
            break;
        }
        enableControls();
        if (platform::MessageBox(this, question, windowTitle(), platform::MsgIcon::Question,
                                 platform::MsgButtons::YesNo) == platform::MsgResult::Yes) {
            if (startImport(asked.kind, asked.month, asked.sheet, true))
                return; // importFinished() follows the replacing import
        }
        setStatus(QStringLiteral("未导入 %1，账本未改变。").arg(what));
        break;
    }
    }
    enableControls();
    Q_EMIT importFinished();
}

void PayrollLedgerWindow::showProblems(const QString& text, std::vector<ledger::BadRow> badRows)
{
    problemsLabel->setText(text);
    badRowsTable->setVisible(!badRows.empty());
    badRowsModel->setRows(std::move(badRows));
    problemsPanel->show();
}
