// The window's payroll run and the client's answer: 导入工资表… (a month run from a wage list, an
// import of its own kind), 工资项目… (the employer's pay items and housing-fund rate) and
// 核对申报结果… (the client's export of the month checked against the ledger).
#include "app/ledger/PayrollLedgerWindow.h"

#include "app/ledger/ContributionRulesDialog.h"
#include "app/ledger/PayItemsDialog.h"
#include "app/ledger/ReconcileDialog.h"
#include "app/pages/PageKit.h"
#include "ledger/ReconcileMonth.h"
#include "payroll/ContributionRules.h"
#include "ledger/PayrollRun.h"
#include "platform/Skin.h"

#include <QFileDialog>
#include <QLabel>
#include <QWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>

// Adds the three buttons of the payroll run and does the work behind two of them; the import
// button only calls chooseImport with ImportKind::kRun. Pay items are read from the book, edited
// in a modal dialog and written back on save, after RateRefusal has passed the housing-fund rate.
// Reconciling passes a chosen file to reconcileWith, which compares it with the report's month and
// opens a modeless result dialog. Both need an open book and no import in progress, and
// reconciling needs a report too. rulesButton and personButton must exist beforehand, since the
// tab order hangs on them.
void PayrollLedgerWindow::addRunControls(QHBoxLayout* monthRow)
{
    importRunButton = pagekit::Button(this, "btnImportWageList", QStringLiteral("导入工资表…"));
    importRunButton->setToolTip(
        QStringLiteral("从工资表（各人的工资项目）按所在城市当月的缴费规则计算社保、公积金、个税和实发工资"));
    payItemsButton = pagekit::Button(this, "btnPayItems", QStringLiteral("工资项目…"));
    payItemsButton->setToolTip(QStringLiteral("扣缴单位工资表中的工资项目及其类型，和住房公积金缴存比例"));
    reconcileButton = pagekit::Button(this, "btnReconcile", QStringLiteral("核对申报结果…"));
    reconcileButton->setToolTip(QStringLiteral("将扣缴客户端导出的本月申报数据与账本逐人核对"));
    for (QPushButton* b : {importRunButton, payItemsButton, reconcileButton})
        b->setMinimumSize(91, 26);
    connect(importRunButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { chooseImport(ImportKind::kRun); }); });
    connect(payItemsButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { editPayItems(); }); });
    connect(reconcileButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { reconcileChosen(); }); });
    monthRow->addWidget(importRunButton);
    monthRow->addWidget(payItemsButton);
    // Tab goes through them where they stand, not after every other control.
    setTabOrder(rulesButton, importRunButton);
    setTabOrder(importRunButton, payItemsButton);
    setTabOrder(personButton->previousInFocusChain(), reconcileButton);
}

namespace {

// What the employer's city allows for the housing-fund rate, from its newest period.
QString HousingFundRange(const std::string& city)
{
    // Each outcome here is a text for the dialog to show, a failure to read the rules included, so
    // a missing city or unreadable rules do not keep the pay items from being edited.
    if (city.empty())
        return QStringLiteral("扣缴单位没有设所在城市");
    try {
        const payrun::ContributionRules rules = ProgramContributionRules();
        const std::vector<payrun::Period>& periods = rules.Periods(city, payrun::Fund::HousingFund);
        // back() on an empty vector is undefined, so a city without periods has to leave before
        // the newest one is taken.
        if (periods.empty())
            return QStringLiteral("%1 没有住房公积金规则").arg(pagekit::Text(city));
        const payrun::Period& newest = periods.back();
        // The three texts go into one arg() call, which replaces the places in a single pass, so a
        // percent sign inside the city's name is not taken for another place.
        return QStringLiteral("%1：%2% 至 %3%")
            .arg(pagekit::Text(city), pagekit::Text(payrun::RateText(newest.employeeMin)),
                 pagekit::Text(payrun::RateText(newest.employeeMax)));
    } catch (const std::exception& e) {
        return pagekit::Text(e.what());
    }
}

// Why the rate cannot be the employer's, or an empty text.
QString RateRefusal(const std::optional<std::string>& rate, const std::string& city)
{
    if (!rate)
        return {};
    const std::optional<payrun::Rate> parsed = payrun::ParseRate(*rate);
    if (!parsed)
        return QStringLiteral("住房公积金缴存比例“%1”应是 0 到 100 之间的数，最多四位小数。")
            .arg(pagekit::Text(*rate));
    if (city.empty())
        return {};
    try {
        if (const std::optional<std::string> problem =
                payrun::HousingFundRateProblem(ProgramContributionRules(), city, *parsed))
            return pagekit::Text(*problem);
    } catch (const std::exception& e) {
        // Rules that cannot be read count as a refusal, so a rate that could not be checked is not
        // saved.
        return QStringLiteral("无法读取缴费规则：") + pagekit::Text(e.what());
    }
    return {};
}

} // namespace

void PayrollLedgerWindow::editPayItems()
{
    if (!book || import)
        return;
    std::vector<ledger::PayItem> items;
    std::optional<std::string> rate;
    ledger::Company chosen;
    // Everything the dialog shows is read before it is built, so a failed read ends in one message
    // and no half-filled dialog.
    try {
        items = book->PayItems();
        rate = book->HousingFundRate();
        chosen = book->ChosenCompany();
    } catch (const std::exception& e) {
        pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        return;
    }
    PayItemsDialog dialog(this, items, rate, HousingFundRange(chosen.city));
    if (!chosen.name.empty())
        dialog.setWindowTitle(QStringLiteral("工资项目 %1").arg(pagekit::Text(chosen.name)));
    if (skin)
        skin->SkinForm(&dialog);
    // The handler holds the local dialog by reference, which works because exec() below keeps this
    // function running while the dialog can still signal. A refusal returns without accept(), so
    // the dialog stays open with what the user typed.
    connect(&dialog, &PayItemsDialog::saveRequested, &dialog, [this, &dialog, city = chosen.city] {
        const std::optional<std::string> asked = dialog.housingFundRate();
        if (const QString refusal = RateRefusal(asked, city); !refusal.isEmpty()) {
            dialog.showRefusal(refusal);
            return;
        }
        try {
            // The rate has passed RateRefusal before either write starts, so a badly formed rate
            // leaves the pay items in the book as they were. An unset rate is passed on as an
            // empty optional.
            payrun::SetPayItems(*book, dialog.items());
            book->SetHousingFundRate(asked);
        } catch (const std::exception& e) {
            dialog.showRefusal(pagekit::Text(e.what()));
            return;
        }
        setStatus(QStringLiteral("已保存工资项目：%1 项。").arg(dialog.items().size()));
        dialog.accept();
    });
    dialog.exec();
}

void PayrollLedgerWindow::reconcileChosen()
{
    if (!book || import || !report())
        return;
    QFileDialog chooser(this,
                        QStringLiteral("选择扣缴客户端导出的申报数据（%1）").arg(MonthText(report()->month)));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters({QStringLiteral("申报数据 (*.xlsx *.xls *.csv)"), QStringLiteral("所有文件 (*)")});
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    reconcileWith(chooser.selectedFiles().front());
}

ReconcileDialog* PayrollLedgerWindow::reconcileWith(const QString& exportFile)
{
    // The same conditions as in reconcileChosen are checked again, because this method takes a
    // path directly and does not rely on the chooser having run.
    if (!book || import || !report())
        return nullptr;
    const ledger::YearMonth month = report()->month;
    const QString fileName = QFileInfo(exportFile).fileName();
    ledger::MonthReconciliation outcome;
    try {
        outcome = ledger::ReconcileMonth(*book, month, LedgerFilePath(exportFile));
        // One bad entry is enough to stop: the problems are listed and no comparison is shown, so
        // a partial result cannot pass for the whole month.
        if (!outcome.bad.empty()) {
            setStatus(QStringLiteral("未能核对 %1。").arg(fileName));
            showProblems(QStringLiteral("%1 有 %2 处无法核对：").arg(fileName).arg(outcome.bad.size()),
                         outcome.bad);
            return nullptr;
        }
    } catch (const ledger::SheetError& e) {
        // A file refused as a sheet is reported through the status and showProblems, with no list
        // of entries; other failures fall to the next handler and its error box.
        setStatus(QStringLiteral("未能核对 %1。").arg(fileName));
        showProblems(QStringLiteral("文件被拒绝：") + pagekit::Text(e.what()), {});
        return nullptr;
    } catch (const std::exception& e) {
        pagekit::ShowError(this, QStringLiteral("无法核对：\n") + pagekit::Text(e.what()));
        return nullptr;
    }
    problemsPanel->hide();
    // Both figures must be taken before outcome.result is moved into the dialog, since the status
    // text further down still needs them.
    const bool allMatch = outcome.result.AllMatch();
    const std::size_t problems = outcome.ToLook();
    auto* dialog =
        new ReconcileDialog(this, std::move(outcome.result),
                            QStringLiteral("%1 与账本 %2 的核对结果").arg(fileName, MonthText(month)));
    // The dialog deletes itself when closed, so the pointer returned to the caller is good only
    // until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is modeless, so the book is looked up when the export is asked for, not when the
    // dialog was opened. A refused target and a failed write both end in the same error box,
    // placed over the dialog.
    connect(dialog, &ReconcileDialog::exportRequested, dialog, [this, dialog](const QString& target) {
        QString error;
        // Written over the open ledger (or its journal, or another), the file would destroy it.
        if (const std::optional<QString> why = OutputRefused(book ? &*book : nullptr, target, "核对结果"))
            error = *why;
        else if (dialog->exportTo(target, error))
            return;
        pagekit::ShowError(dialog, error);
    });
    if (skin)
        skin->SkinForm(dialog);
    setStatus(allMatch ? QStringLiteral("已核对 %1：全部一致。").arg(fileName)
                       : QStringLiteral("已核对 %1：%2 项需要查看。").arg(fileName).arg(problems));
    dialog->show();
    return dialog;
}
