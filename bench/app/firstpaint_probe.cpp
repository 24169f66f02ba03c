/*
 * Waits for the first paint in one window, then prints the elapsed time and resident memory and
 * ends the process. An application-wide event filter spots the paint and leaves the report to a
 * timer. The caller's time stamp must come from the same monotonic clock.
 */
#include "firstpaint_probe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long long MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

long RssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // stol skips the blanks after the label and stops before the unit; without such a line the
    // result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

class Watcher : public QObject {
public:
    Watcher(QWidget* window, long long launchNs) : FWindow(window), FLaunch(launchNs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!FSeen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == FWindow) {
            // Set before the timer starts, so later paints cannot queue a second report.
            FSeen = true;
            // After the whole paint pass has been handled.
            QTimer::singleShot(0, [this] {
                const double ms = (MonotonicNs() - FLaunch) / 1e6;
                std::printf("%.2f %ld\n", ms, RssKb());
                // To see where the memory is: a copy of the mappings as they are now.
                if (const char* to = std::getenv("FIRSTPAINT_SMAPS"))
                    std::ofstream(to) << std::ifstream("/proc/self/smaps").rdbuf();
                // _Exit does not flush stdio, so the line must be pushed out first.
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    QWidget* FWindow;
    long long FLaunch;
    bool FSeen = false;
};

} // namespace

void ReportFirstPaint(QWidget* window, long long launchNs)
{
    qApp->installEventFilter(new Watcher(window, launchNs));
}
