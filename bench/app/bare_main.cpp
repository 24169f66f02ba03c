// A bare Qt Widgets window of the same size, for comparison.
#include "firstpaint_probe.h"

#include <QApplication>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv)
{
    const long long launch = argc > 1 ? std::atoll(argv[1]) : 0;
    int one = 1;
    QApplication app(one, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.resize(798, 543);
    ReportFirstPaint(&w, launch);
    w.show();
    return app.exec();
}
