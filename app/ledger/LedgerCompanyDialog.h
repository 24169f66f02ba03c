#pragma once
// 新增单位…: a new employer's 纳税人识别号, name and city. The window adds it to the ledger when
// the clerk asks (addRequested); a refusal (a wrong check character, a tax id the ledger has)
// is shown in the dialog, which stays open to be corrected.
#include "ledger/Ledger.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class NewCompanyDialog : public QDialog {
    Q_OBJECT
public:
    // `cities`: those the contribution rules know, offered in the city box (any may be typed).
    NewCompanyDialog(QWidget* owner, const QStringList& cities);

    // The employer as typed, spaces around each part taken off.
    ledger::Company company() const;
    // Why the ledger refused it, in the dialog; the tax id is selected to be typed over.
    void showRefusal(const QString& reason);

Q_SIGNALS:
    void addRequested(const ledger::Company& company);

private:
    void enableAdd();

    QLineEdit* taxIdEdit;
    QLineEdit* nameEdit;
    QComboBox* cityBox;
    QLabel* refusalLabel;
    QPushButton* addButton;
};
