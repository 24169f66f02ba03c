#pragma once
// The tab of one-off incomes taxed on their own (a severance, an early or internal retirement's
// lump sum, a listed company's equity incentives) and of what a non-resident is paid: the kind,
// its inputs, every figure of the working and the tax, in exact cents. It shows only the fields
// the chosen kind takes, one under another.
#include "core/OneOffIncome.h"

#include <QWidget>

class QComboBox;
class QLabel;
class TButtonEdit;
class TEditEx;

class OneOffIncomeTab : public QWidget {
    Q_OBJECT
public:
    explicit OneOffIncomeTab(QWidget* parent = nullptr);

    enum Input { kAmount, kAverageWage, kYears, kMonths, kWage, kEarlier, kEarlierTax, kInputs };
    enum Result {
        kExempt,
        kTaxable,
        kPerYear,
        kTaxablePerYear,
        kPerMonth,
        kIncomeAmount,
        kBase,
        kTotal,
        kRate,
        kQuick,
        kTaxWithWage,
        kTaxOnWage,
        kTaxTotal,
        kTax,
        kResults
    };

private:
    void kindChanged();
    void recompute();
    void copy(QWidget* from);

    QComboBox* kindBox;
    TEditEx* inputEdits[kInputs] = {};
    QLabel* inputCaptions[kInputs] = {};
    TButtonEdit* resultEdits[kResults] = {};
    QLabel* resultCaptions[kResults] = {};
    QLabel* note;
    iit::Cents FFigures[kResults] = {}; // what each result shows, in cents (the rate in whole percent)
};
