#pragma once
// Below the month's wages in the ledger window: the month's other sheets, the year-end bonus
// (全年一次性奖金收入), the labour payments (劳务报酬所得) and the one-off incomes (a table each
// kind), each a table with its 合计 row, and the month's tax of them all (本月扣缴税额合计). Hidden
// while the month has none of them, so that a month of wages alone looks as it always has.
#include "formats/Report.h"

#include <QWidget>

#include <memory>

class QLabel;
class QTableWidget;
class QVBoxLayout;

class LedgerSectionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit LedgerSectionsPanel(QWidget* parent);

    // The month to show; null, or a month without bonus or labour, hides the panel.
    void setReport(const ledger::MonthReport* report);
    // The tables shown, in the report's order (the bonus's first).
    int sectionCount() const;
    QTableWidget* sectionTable(int index) const;

private:
    QLabel* monthTaxLabel;
    QVBoxLayout* sectionsLayout;
    std::vector<QWidget*> shown; // a title and a table for each section
    std::vector<QTableWidget*> tables;
};
