// The window's employers: one added (新增单位…) and chosen, and the contribution rules of the
// chosen one's city (缴费规则…).
#include "app/ledger/PayrollLedgerWindow.h"

#include "app/ledger/ContributionRulesDialog.h"
#include "app/ledger/LedgerCompanyDialog.h"
#include "app/ledger/LedgerDatabase.h"
#include "app/pages/PageKit.h"
#include "payroll/TaxId.h"
#include "payroll/ContributionRules.h"
#include "platform/Dialogs.h"
#include "platform/Skin.h"

#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

void PayrollLedgerWindow::addCompany()
{
    if (import)
        return;
    // The cities the rules know are offered; without the rules a city is typed.
    QStringList cities;
    try {
        for (const std::string& city : ProgramContributionRules().Cities())
            cities << pagekit::Text(city);
    } catch (const std::exception&) {}
    NewCompanyDialog dialog(this, cities);
    if (skin)
        skin->SkinForm(&dialog);
    connect(&dialog, &NewCompanyDialog::addRequested, &dialog, [this, &dialog](const ledger::Company& added) {
        QString refusal;
        if (takeCompany(added, refusal))
            dialog.accept();
        else
            dialog.showRefusal(refusal);
    });
    dialog.exec();
}

bool PayrollLedgerWindow::takeCompany(const ledger::Company& added, QString& refusal)
{
    const std::string taxId = ledger::NormalTaxId(added.taxId);
    std::optional<ledger::Ledger> made;
    ledger::Ledger* target = book ? &*book : nullptr;
    if (!target) {
        // A ledger not made yet is made by its first employer, as by a first import; a bad tax
        // id is refused before, so that it makes no file.
        if (IsDatabaseUri(ledgerPath) || QFileInfo::exists(ledgerPath)) {
            refusal = QStringLiteral("这个账本无法使用，请打开或新建另一个。");
            return false;
        }
        if (const std::optional<std::string> problem = ledger::TaxIdProblem(taxId)) {
            refusal = pagekit::Text(*problem);
            return false;
        }
        try {
            target = &made.emplace(OpenLedgerPlace(ledgerPath, databasePassword));
        } catch (const std::exception& e) {
            refusal = pagekit::Text(e.what());
            return false;
        }
    }
    try {
        target->AddCompany(added);
    } catch (const std::exception& e) {
        refusal = pagekit::Text(e.what());
        return false;
    }
    if (made)
        showLedger(ledgerPath, std::move(made), std::nullopt);
    // The new employer is the one worked on (the ledger's only one uses itself).
    company = taxId;
    showCompanies();
    problemsPanel->hide();
    showMonths(std::nullopt);
    setStatus(
        QStringLiteral("已添加扣缴单位 %1（%2）。").arg(pagekit::Text(added.name), pagekit::Text(taxId)));
    return true;
}

void PayrollLedgerWindow::showContributionRules()
{
    if (!book || import)
        return;
    std::vector<ledger::Company> all;
    try {
        all = book->Companies();
    } catch (const std::exception& e) {
        pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        return;
    }
    const ledger::Company* chosen = nullptr;
    for (const ledger::Company& c : all)
        if ((company && c.taxId == *company) || (!company && all.size() == 1))
            chosen = &c;
    if (!chosen) {
        platform::MessageBox(
            this, QStringLiteral("账本中还没有扣缴单位：导入一个月的工资表或新增单位后再看缴费规则。"),
            windowTitle(), platform::MsgIcon::Information, platform::MsgButtons::Ok);
        return;
    }
    const QString name = pagekit::Text(chosen->name);
    if (chosen->city.empty()) {
        platform::MessageBox(this,
                             QStringLiteral("扣缴单位“%1”没有设所在城市，不知道按哪里的缴费规则。\n"
                                            "可用 talvex-calc roster company set --city 城市 设定。")
                                 .arg(name),
                             windowTitle(), platform::MsgIcon::Information, platform::MsgButtons::Ok);
        return;
    }
    payrun::ContributionRules rules;
    try {
        rules = ProgramContributionRules();
    } catch (const std::exception& e) {
        pagekit::ShowError(this, QStringLiteral("无法读取缴费规则：\n") + pagekit::Text(e.what()));
        return;
    }
    // The month shown, or this month in a ledger without months yet.
    const QDate today = QDate::currentDate();
    const std::optional<ledger::YearMonth> shown = shownMonth();
    const payrun::Month month =
        shown ? payrun::Month{shown->year, shown->month} : payrun::Month{today.year(), today.month()};
    auto* dialog = new ContributionRulesDialog(this, rules, pagekit::Text(chosen->city), month);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (skin)
        skin->SkinForm(dialog);
    dialog->show();
}
