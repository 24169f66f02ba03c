#pragma once
// The payroll ledger (工资薪金台账) in a window of its own, opened from the withholding page or
// alone (talvex --ledger-window): the ledger file (or database), its employers and their
// contribution rules, its months, a month's pay sheet or the opening figures imported on a worker
// thread with a progress bar, the month's withholding for everyone in a table to sort, search and
// export, and one person's year in the withholding detail window.
#include "app/ledger/PayrollLedgerImport.h"
#include "ledger/Ledger.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class BadRowsModel;
class LedgerSectionsPanel;
class ReconcileDialog;
class LedgerFindModel;
class LedgerPayslips;
class LedgerReportModel;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class WithholdingDetailWindow;

namespace platform {
class TSkinData;
}

class PayrollLedgerWindow : public QWidget {
    Q_OBJECT
public:
    // Opens `startingLedger` (the one the program was started with), or when empty
    // ledger::Ledger::DefaultPath().
    PayrollLedgerWindow(QWidget* owner, platform::TSkinData* skin, const QString& startingLedger);
    ~PayrollLedgerWindow() override;

    // Uses the ledger at `path` and shows its month `select` (else its newest). A missing file is
    // made now with `create`, otherwise by the first import. A ledger that cannot be used is named
    // in the error box, and the one before stays. A database's URI goes to openDatabase.
    bool openLedger(const QString& path, bool create, std::optional<ledger::YearMonth> select = std::nullopt);
    // The same for a ledger in a PostgreSQL database, by its URI; `password` serves this one
    // connection only (empty: libpq's .pgpass or PGPASSWORD).
    bool openDatabase(const QString& uri, const QString& password = {},
                      std::optional<ledger::YearMonth> select = std::nullopt);

    using ImportKind = LedgerImport::Kind;
    // Imports a month's pay sheet, or the opening figures before `month`, on a worker thread;
    // importFinished() follows. Refused (false) while another import runs.
    bool startImport(ImportKind kind, ledger::YearMonth month, const QString& sheet, bool replace = false,
                     bool changeLater = false);

    // Writes the shown month in that format; false with the reason.
    bool exportReport(const QString& fileName, ledger::ReportFormat format, QString& error) const;

    // The shown month checked against the tax client's export of it (XLSX, CSV or .xls), in a
    // dialog of its own; null when the export was refused (the window tells why).
    ReconcileDialog* reconcileWith(const QString& exportFile);

    // The year of the person on that row of the table (as sorted and found) in the detail window.
    void showPersonYear(int tableRow);

Q_SIGNALS:
    void importFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseLedger(bool create);
    void showLedger(const QString& place, std::optional<ledger::Ledger> opened,
                    std::optional<ledger::YearMonth> select);
    void addCompany();
    bool takeCompany(const ledger::Company& added, QString& refusal);
    void showContributionRules();
    // The payroll run's controls (PayrollLedgerWindowRun.cpp): 导入工资表… and 工资项目…, put in
    // the month row, and 核对申报结果…, for the bottom row; and what they open.
    void addRunControls(QHBoxLayout* monthRow);
    void editPayItems();
    void reconcileChosen();
    void showCompanies();
    void useCompany(int index);
    void chooseImport(ImportKind kind);
    void importDone();
    void showProgress();
    void showMonths(std::optional<ledger::YearMonth> select);
    void showReport();
    void showCount();
    void setStatus(const QString& text);
    void showProblems(const QString& text, std::vector<ledger::BadRow> badRows);
    void exportChosen();
    void fitColumns();
    void enableControls();
    std::optional<ledger::YearMonth> shownMonth() const;

    platform::TSkinData* skin;
    QLineEdit* ledgerPathEdit;
    QPushButton* openButton;
    QPushButton* newButton;
    QLabel* companyLabel;
    QComboBox* companyBox;
    QComboBox* monthBox;
    QPushButton* importMonthButton;
    QPushButton* importOpeningButton;
    QPushButton* addCompanyButton;
    QPushButton* rulesButton;
    QPushButton* importRunButton;
    QPushButton* payItemsButton;
    QPushButton* reconcileButton;
    QLineEdit* findEdit;
    QLabel* statusLabel;
    QProgressBar* progressBar;
    QPushButton* cancelButton;
    QTableView* table;
    QTableView* totalTable;
    LedgerSectionsPanel* sectionsPanel;
    QWidget* problemsPanel;
    QLabel* problemsLabel;
    QTableView* badRowsTable;
    QLabel* countLabel;
    QPushButton* personButton;
    QPushButton* exportButton;
    LedgerPayslips* payslips; // 工资条…, 打印工资条…, 申报表…
    QTimer* progressTimer;

    LedgerReportModel* reportModel;
    LedgerReportModel* totalModel;
    LedgerFindModel* findModel;
    BadRowsModel* badRowsModel;
    WithholdingDetailWindow* detail = nullptr; // made when a person's year is first asked for
    iit::WithholdingYear personYear; // what the detail window shows

    QString ledgerPath; // the file's path, or a database's URI
    // The password typed for that database, kept in memory for this session's connections (the
    // import's, a reopening's) and never written anywhere; empty for libpq's .pgpass or PGPASSWORD.
    QString databasePassword;
    std::optional<ledger::Ledger> book; // none while the file is not there yet, or cannot be used
    // The tax id of the employer chosen in companyBox ("" for the one without); none while the
    // ledger holds at most one, which the ledger then uses by itself.
    std::optional<std::string> company;
    LedgerImport* import = nullptr; // the import running, if any

    const ledger::MonthReport* report() const; // the one the tables show; null when none
};
