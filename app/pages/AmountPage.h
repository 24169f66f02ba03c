#pragma once
// The amount in figures and in capitals, as cheques and invoices write it; with the 票据格式 box,
// in the form bank bills use. Below them, a cheque's date in capitals (出票日期) and a check of
// capitals someone else wrote, read back to figures.
#include "app/pages/Page.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class TButtonEdit;
class TEditEx;

class AmountPage : public Page {
    Q_OBJECT
public:
    AmountPage(QWidget* parent, const PageContext& context);

    // The field that takes the focus when the window opens.
    QWidget* firstField() const;
    // The stored 票据格式 choice, as the window opens: neither a save nor a change of the
    // capitals, which stay empty until the amount first changes.
    void loadBillForm();

private:
    void showCapitals();
    void billFormToggled();
    void showBillDate();
    void checkCapitals();

    TEditEx* amountEdit;
    TButtonEdit* capitalsEdit;
    QCheckBox* billFormBox;
    QDateEdit* billDateEdit;
    TButtonEdit* billDateCapitalsEdit;
    TEditEx* checkCapitalsEdit;
    QLabel* checkResultLabel;
};
