#pragma once
// The withholding page's full table in a resizable window of its own, with a bar chart of the
// monthly withholdings, so the steps between the brackets are seen at a glance.
#include "core/Withholding.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmWithholdingDetail : public QWidget {
public:
    explicit TfrmWithholdingDetail(QWidget* owner);

    void ShowYear(const iit::WithholdingYear& year);

    QTableWidget* grdDetail;
    QWidget* pnlChart; // holds the bar chart of the monthly withholdings
    QLabel* lblBonus;
    QPushButton* btnCopy;
    QPushButton* btnSave;

    // The page's own copy and save, so both windows hand out the same table.
    std::function<void(QObject* sender)> OnCopy;
    std::function<void(QObject* sender)> OnSave;
};
