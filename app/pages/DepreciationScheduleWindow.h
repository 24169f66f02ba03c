#pragma once
// The depreciation schedule (折旧计划表) of the depreciation page's asset in a window of its own:
// year by year over the whole life by the chosen method, a bar chart of the book value at each
// year's end, and the table to copy or save for the asset register.
#include "core/DepreciationSchedule.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class DepreciationScheduleWindow : public QWidget {
    Q_OBJECT
public:
    DepreciationScheduleWindow(QWidget* owner, calc::ScheduleMethod method);

    // The page's inputs: the life in years as the field holds it, rounded here to whole years.
    // Inputs no schedule has are named in the window instead of a table.
    void ShowInputs(iit::Cents cost, iit::Cents salvage, long double life);

    // Writes the shown table as CSV with a byte-order mark; false with the reason otherwise.
    bool saveCsv(const QString& fileName, QString& error) const;

private:
    void showSchedule();
    void copyTable();
    void saveTable();

    QComboBox* methodBox;
    QLabel* inputsLabel;
    QLabel* errorLabel;
    QTableWidget* table;
    QWidget* chartPanel;
    QPushButton* copyButton;
    QPushButton* saveButton;

    iit::Cents cost = 0;
    iit::Cents salvage = 0;
    long double life = 0;
    TableCells cells; // what is shown, header first; empty when the inputs have no schedule
};
