#include "app/TalvexApplication.h"

#include "platform/Dialogs.h"

#include <exception>

TalvexApplication::TalvexApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Talvex"));
    setApplicationDisplayName(QStringLiteral("Talvex"));
}

bool TalvexApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        platform::ShowErrorBox(activeWindow(), QString::fromUtf8(e.what()));
    } catch (...) {
        platform::ShowErrorBox(activeWindow(), QStringLiteral("Unknown error"));
    }
    return true;
}
