#pragma once
// 工资项目…: the employer's pay items (工资项目) in their order, each a name as the wage list's
// heading has it and a kind (应发, 免税, 扣发, 税后扣款), added, removed and moved up or down; and
// its housing-fund rate. The window stores them when the clerk saves (saveRequested); a refusal
// (an empty or repeated name, a rate outside the city's range) is shown in the dialog, which
// stays open to be corrected.
#include "ledger/Ledger.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class PayItemsDialog : public QDialog {
    Q_OBJECT
public:
    // `rate`: the housing-fund rate stored (percent as text; nothing: the city's minimum);
    // `rateNote` what the city allows.
    PayItemsDialog(QWidget* owner, const std::vector<ledger::PayItem>& items,
                   const std::optional<std::string>& rate, const QString& rateNote);

    // As they stand in the table, names with the spaces around them taken off.
    std::vector<ledger::PayItem> items() const;
    std::optional<std::string> housingFundRate() const; // nothing when left empty
    void showRefusal(const QString& reason);

    // The row's controls, for a clerk's keys and for tests: add one after the current row, remove
    // it, move it up (-1) or down (+1).
    void addItem();
    void removeItem();
    void moveItem(int by);

Q_SIGNALS:
    void saveRequested();

private:
    void setRow(int row, const ledger::PayItem& item);
    void enableButtons();

    QTableWidget* table;
    QLineEdit* rateEdit;
    QLabel* refusalLabel;
    QPushButton* removeButton;
    QPushButton* upButton;
    QPushButton* downButton;
};
