#pragma once
// What the ledger window hands out for the month it shows: the payslips of a run month saved as a
// PDF to cut apart or XLSX strips (工资条…), the same slips in the print preview (打印工资条…), and
// the tax client's 正常工资薪金所得 sheet (申报表…). Three buttons the window puts in its bottom row.
#include "ledger/Ledger.h"

#include <QObject>
#include <QString>

#include <optional>

class LedgerMoneyOut;
class QBoxLayout;
class QPrinter;
class QPushButton;
class QWidget;

class LedgerPayslips : public QObject {
    Q_OBJECT
public:
    // Works on `book`, the window's own ledger (none while it has none), and shows its errors
    // over `window`.
    LedgerPayslips(QWidget* window, const std::optional<ledger::Ledger>& book);

    void addButtons(QBoxLayout* row) const;
    // The month the window shows (none: nothing to hand out); `idle` false while an import runs.
    // 工资条… and 打印工资条… need a month that came from a run.
    void showMonth(std::optional<ledger::YearMonth> month, bool idle);

    // The shown month's payslips to `fileName` (.pdf or .xlsx), or its tax sheet (.xlsx or
    // .csv); false with the reason in `error`. `note` says whose names the PDF could not draw
    // (no font here has a character of theirs), or who has a flag the tax sheet has no column for.
    bool writeSlips(const QString& fileName, QString& error, QString* note = nullptr) const;
    bool writeTaxSheet(const QString& fileName, QString& error, QString* note = nullptr) const;
    // Paints the shown month's payslips on `printer` (set to full-page A4 here): the pages, or 0
    // with the reason in `error`.
    int printSlips(QPrinter& printer, QString& error) const;
    // 凭证… and 代发文件…, beside these (their done goes out as this one's).
    LedgerMoneyOut* moneyOut() const { return money; }

Q_SIGNALS:
    // What was done, for the window's status line.
    void done(const QString& text);

private:
    void saveSlips();
    void previewSlips();
    void saveTaxSheet();

    QWidget* window;
    const std::optional<ledger::Ledger>& book;
    std::optional<ledger::YearMonth> month;
    QPushButton* slipsButton;
    QPushButton* printButton;
    QPushButton* taxSheetButton;
    LedgerMoneyOut* money;
};
