// The window's files: the ledger it uses, a file opened or made or a database, and a month
// exported.
#include "app/ledger/PayrollLedgerWindow.h"

#include "app/ledger/LedgerDatabase.h"
#include "app/ledger/PayrollLedgerChoosers.h"
#include "app/pages/PageKit.h"

#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

namespace {

// A file in the home folder as ~/..., as a clerk knows it.
QString ShownPath(const QString& path)
{
    // The path is made absolute before it is compared with the home folder, so a relative path
    // inside home is shortened too.
    const QString home = QDir::homePath();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The slash added to home keeps a sibling folder from matching: with home /home/li,
    // /home/lin/a is left whole, while /home/li/a becomes ~/a, since mid() keeps the slash. A home
    // of "/" is left out because every absolute path would begin with it.
    if (!home.isEmpty() && home != QLatin1String("/") && absolute.startsWith(home + QLatin1Char('/')))
        return QDir::toNativeSeparators(QStringLiteral("~") + absolute.mid(home.size()));
    return QDir::toNativeSeparators(absolute);
}

} // namespace

// False covers two outcomes: the call was refused and the earlier ledger stays, or the window
// moved to a path that has no usable ledger yet, such as a missing file opened without `create`.
bool PayrollLedgerWindow::openLedger(const QString& path, bool create,
                                     std::optional<ledger::YearMonth> select)
{
    // The password kept in memory goes only to the URI it was typed for; a different URI starts
    // with an empty one.
    if (IsDatabaseUri(path)) // --ledger URI, or one the window had open
        return openDatabase(path, path == ledgerPath ? databasePassword : QString(), select);
    // The running import reports back to this window about the ledger it was started on, so the
    // ledger is not switched under it.
    if (import)
        return false;
    std::optional<ledger::Ledger> opened;
    if (create || QFileInfo::exists(path)) {
        try {
            opened.emplace(OpenLedgerPlace(path));
        } catch (const std::exception& e) {
            pagekit::ShowError(this, QStringLiteral("无法使用这个账本：\n") + pagekit::Text(e.what()));
            if (!ledgerPath.isEmpty())
                return false;
            // The first ledger the window opens: it stays named, unusable, so another can be chosen.
        }
    }
    showLedger(path, std::move(opened), select);
    return book.has_value();
}

bool PayrollLedgerWindow::openDatabase(const QString& uri, const QString& password,
                                       std::optional<ledger::YearMonth> select)
{
    if (import)
        return false;
    std::optional<ledger::Ledger> opened;
    try {
        opened.emplace(OpenLedgerPlace(uri, password));
    } catch (const std::exception& e) {
        pagekit::ShowError(this, QStringLiteral("无法使用这个账本：\n") + pagekit::Text(e.what()));
        if (!ledgerPath.isEmpty())
            return false;
    }
    showLedger(uri, std::move(opened), select);
    // Set after showLedger, which clears the password when the place changes. After a failed
    // opening none is kept.
    databasePassword = book ? password : QString();
    return book.has_value();
}

void PayrollLedgerWindow::showLedger(const QString& place, std::optional<ledger::Ledger> opened,
                                     std::optional<ledger::YearMonth> select)
{
    const bool database = IsDatabaseUri(place);
    // Compared before ledgerPath is overwritten. Showing the same place again, as takeCompany does
    // after making the ledger, keeps its password.
    if (place != ledgerPath)
        databasePassword.clear();
    ledgerPath = place;
    book = std::move(opened);
    // A URI holds no password, so it can be shown as it is.
    ledgerPathEdit->setText(database ? place : ShownPath(place));
    ledgerPathEdit->setToolTip(database ? place : QDir::toNativeSeparators(place));
    // setText leaves the cursor at the end, which would scroll a long path so that its beginning
    // is hidden.
    ledgerPathEdit->setCursorPosition(0);
    problemsPanel->hide();
    // An employer chosen in the previous ledger must not carry over; with none set, showCompanies
    // falls back to the first.
    company.reset();
    showCompanies();
    // A missing file is a normal state, told apart from one that is there but failed to open. A
    // database has no file to look for, so without a book it counts as unusable.
    if (book)
        setStatus({});
    else if (database || QFileInfo::exists(place))
        setStatus(QStringLiteral("这个账本无法使用，请打开或新建另一个。"));
    else
        setStatus(QStringLiteral("账本文件尚未建立，导入第一个月时建立。"));
    // Comes after showCompanies, which by then has told a ledger with several employers which one
    // to use.
    showMonths(select);
}

void PayrollLedgerWindow::showCompanies()
{
    std::vector<ledger::Company> all;
    if (book) {
        try {
            all = book->Companies();
        } catch (const std::exception& e) {
            // The list stays empty after a failed read, so the code below hides the box and resets
            // the choice as for a ledger without employers.
            pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        }
    }
    // One employer or none: the ledger uses it by itself, and the window looks as it always has.
    const bool several = all.size() > 1;
    companyLabel->setVisible(several);
    companyBox->setVisible(several);
    // Clearing, filling and selecting would each emit index changes while the box and `company` do
    // not yet agree.
    const QSignalBlocker quiet(companyBox);
    companyBox->clear();
    if (!several) {
        company.reset();
        return;
    }
    int chosen = 0; // the one chosen before, while it is there; else the first
    for (const ledger::Company& c : all) {
        const QString name = pagekit::Text(c.name);
        companyBox->addItem(c.taxId.empty() ? name
                                            : QStringLiteral("%1（%2）").arg(name, pagekit::Text(c.taxId)),
                            pagekit::Text(c.taxId));
        // An employer without a tax id is matched by "", which differs from no choice at all.
        if (company && *company == c.taxId)
            chosen = companyBox->count() - 1;
    }
    companyBox->setCurrentIndex(chosen);
    // The box was filled in the order of `all`, so one index serves both: if the second of three
    // matches, count() is 2 at that point and chosen is 1.
    company = all[static_cast<std::size_t>(chosen)].taxId;
    try {
        book->UseCompany(*company);
    } catch (const std::exception& e) {
        pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
    }
}

void PayrollLedgerWindow::useCompany(int index)
{
    // Qt gives index -1 when a combo box has no current item.
    if (!book || import || index < 0)
        return;
    const std::string taxId = companyBox->itemData(index).toString().toStdString();
    try {
        book->UseCompany(taxId);
    } catch (const std::exception& e) {
        pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        return;
    }
    // Changed only once the ledger has accepted the employer, because startImport hands this tax
    // id to the worker.
    company = taxId;
    problemsPanel->hide();
    setStatus({});
    showMonths(std::nullopt);
}

void PayrollLedgerWindow::chooseLedger(bool create)
{
    // From a database, the chooser starts where the default ledger is.
    const QString folder = IsDatabaseUri(ledgerPath)
        ? LedgerFileName(ledger::Ledger::DefaultPath().parent_path())
        : QFileInfo(ledgerPath).absolutePath();
    const std::optional<LedgerChoice> chosen = ChooseLedger(this, skin, folder, create);
    if (!chosen)
        return;
    // For a database `create` plays no part; it matters only for a file.
    if (chosen->database)
        openDatabase(chosen->database->uri, chosen->database->password);
    else
        openLedger(chosen->file, create);
}

bool PayrollLedgerWindow::exportReport(const QString& fileName, ledger::ReportFormat format,
                                       QString& error) const
{
    // Checked here as well as in exportChosen, since this method is public and can be called
    // without a month shown.
    if (!report()) {
        error = QStringLiteral("没有可导出的月份。");
        return false;
    }
    // A report written over the open ledger (or its journal, or another) would destroy it.
    if (const std::optional<QString> why = OutputRefused(book ? &*book : nullptr, fileName, "报表")) {
        error = *why;
        return false;
    }
    try {
        ledger::WriteReport(*report(), format, LedgerFilePath(fileName));
        return true;
    } catch (const std::exception& e) {
        error = SaveFailure(fileName, e);
        return false;
    }
}

void PayrollLedgerWindow::exportChosen()
{
    if (!report())
        return;
    const std::optional<ExportChoice> chosen =
        ChooseExportFile(this, QStringLiteral("工资薪金个税-%1.csv").arg(MonthText(report()->month)));
    if (!chosen)
        return;
    // exportReport opens no error box itself but hands the reason back, so it is shown here.
    QString error;
    if (!exportReport(chosen->fileName, chosen->format, error))
        pagekit::ShowError(this, error);
    else
        setStatus(QStringLiteral("已导出 %1：%2")
                      .arg(MonthText(report()->month), QDir::toNativeSeparators(chosen->fileName)));
}
