#pragma once
// The depreciation of a fixed asset per period, or per unit of work, by one of three methods;
// the method's choice renames the life fields and the result.
#include "app/pages/Page.h"

class QComboBox;
class QLabel;
class TButtonEdit;

class DepreciationPage : public Page {
    Q_OBJECT
public:
    DepreciationPage(QWidget* parent, const PageContext& context);

private:
    int selectedMethod() const;
    void showCaptions();
    void recompute();
    void costChanged();

    const Rates& rates;
    QComboBox* methodBox;
    QLabel* lifeLabel;
    QLabel* usedLabel;
    QLabel* resultLabel;
    TButtonEdit* costEdit;
    TButtonEdit* accumulatedEdit;
    TButtonEdit* salvageEdit;
    TButtonEdit* lifeEdit;
    TButtonEdit* usedEdit;
    TButtonEdit* resultEdit;
};
