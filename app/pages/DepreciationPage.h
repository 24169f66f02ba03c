#pragma once
// The depreciation of a fixed asset per period, or per unit of work, by one of three methods;
// the method's choice renames the life fields and the result. A button opens the whole schedule
// of the asset, year by year, in a window of its own.
#include "app/pages/Page.h"

class DepreciationScheduleWindow;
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
    void openSchedule();
    void showSchedule();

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
    DepreciationScheduleWindow* scheduleWindow = nullptr; // made when first opened
};
