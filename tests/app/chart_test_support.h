#pragma once
// The values of the one bar chart a widget holds, as the chart module drew them.
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QList>
#include <QWidget>

namespace pagetest {

// Empty when the widget holds no chart, or one that is not a single series of one bar set.
inline QList<qreal> ChartBars(const QWidget* holder)
{
    QList<qreal> values;
    const auto* view = holder->findChild<QChartView*>();
    if (!view)
        return values;
    const auto series = view->chart()->series();
    if (series.size() == 1)
        if (auto* bar = qobject_cast<QBarSeries*>(series.front()); bar && bar->count() == 1)
            for (int i = 0; i < bar->barSets().front()->count(); ++i)
                values << bar->barSets().front()->at(i);
    return values;
}

} // namespace pagetest
