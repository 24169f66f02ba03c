#pragma once
// The contract between the program and its chart module (talvex_chart): a bar chart of the
// withholding detail window. Qt Charts and the OpenGL libraries it brings cost every start-up
// memory when merely linked, so only this module links them, and the program loads it when the
// detail window first shows. Both sides are built from the same tree.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Raised whenever TMonthChartRequest changes, so a module from another build is refused.
inline constexpr int kMonthChartAbi = 1;

struct TMonthChartRequest {
    QWidget* host = nullptr; // the chart fills it; the first call makes the chart, later ones redraw it
    QString title;
    QStringList months; // one bar each
    QList<double> values; // drawn only: nothing is computed from them
};

// Exported by the module under this name; answers false (and does nothing) for another abi.
using TShowMonthChartFn = bool (*)(int abi, const TMonthChartRequest* request);
inline constexpr char kShowMonthChartSymbol[] = "TalvexShowMonthChart";
