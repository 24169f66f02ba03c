#pragma once
// The late fee on an amount paid after its due date: the days overdue (from two dates, or typed),
// the fee at the daily rate and the total to pay.
#include "app/pages/Page.h"

class QDateEdit;
class TButtonEdit;
class TEditEx;

class LateFeePage : public Page {
    Q_OBJECT
public:
    LateFeePage(QWidget* parent, const PageContext& context);

private:
    void datesChanged();
    void recompute();

    const Rates& rates;
    TButtonEdit* dueAmountEdit;
    QDateEdit* dueDateEdit;
    QDateEdit* paidDateEdit;
    TEditEx* daysOverdueEdit;
    TButtonEdit* lateFeeEdit;
    TButtonEdit* totalEdit;
};
