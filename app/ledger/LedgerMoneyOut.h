#pragma once
// The month's money out from the ledger window: a run month's payroll vouchers (凭证…) and the
// bank's salary file (代发文件…), by the same use cases as talvex-calc payrun vouchers and bank.
// Two buttons the payslips' row puts beside 工资条….
#include "ledger/Ledger.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QBoxLayout;
class QPushButton;
class QWidget;

class LedgerMoneyOut : public QObject {
    Q_OBJECT
public:
    LedgerMoneyOut(QWidget* window, const std::optional<ledger::Ledger>& book);

    void addButtons(QBoxLayout* row) const;
    // The month shown and whether it came from a run (the buttons need one).
    void showMonth(std::optional<ledger::YearMonth> month, bool run);

    // The shown month's vouchers or bank file to `fileName` (.xlsx, .csv, .txt or .json, in the
    // shipped layouts); false with the reason in `error` and, for people the bank file cannot
    // take, a row each in `rows`. `note` names the people with nothing to pay.
    bool writeVouchers(const QString& fileName, QString& error) const;
    bool writeBankFile(const QString& fileName, QString& error, std::vector<ledger::BadRow>* rows = nullptr,
                       QString* note = nullptr) const;

Q_SIGNALS:
    void done(const QString& text);
    // A refusal for the window to show as an import's: the text and the rows it names.
    void refused(const QString& text, const std::vector<ledger::BadRow>& rows);

private:
    void save(bool vouchers);

    QWidget* window;
    const std::optional<ledger::Ledger>& book;
    std::optional<ledger::YearMonth> month;
    QPushButton* vouchersButton;
    QPushButton* bankButton;
};
