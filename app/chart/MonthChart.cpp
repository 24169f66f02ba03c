// The chart module's entry point: a bar per month, its value on it.
#include "app/chart/MonthChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

extern "C" Q_DECL_EXPORT bool TalvexShowMonthChart(int abi, const TMonthChartRequest* r)
{
    if (abi != kMonthChartAbi || !r || !r->host)
        return false;
    auto* view = r->host->findChild<QChartView*>();
    if (!view) {
        auto* chart = new QChart;
        chart->legend()->hide();
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->setMargins(QMargins(4, 4, 4, 4));
        view = new QChartView(chart, r->host);
        view->setObjectName(QStringLiteral("chtMonths"));
        view->setRenderHint(QPainter::Antialiasing);
        auto* layout = new QVBoxLayout(r->host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }
    QChart* chart = view->chart();
    chart->setTitle(r->title);
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);

    auto* set = new QBarSet(r->title);
    set->setColor(QColor(0x3D, 0x7B, 0xD9));
    set->setLabelColor(Qt::white);
    double top = 0;
    for (const double value : r->values) {
        *set << value;
        top = std::max(top, value);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(r->months);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setRange(0, top > 0 ? top * 1.15 : 1);
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    axisY->applyNiceNumbers();
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    return true;
}
