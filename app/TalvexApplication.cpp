#include "app/TalvexApplication.h"

#include "platform/Dialogs.h"

#include <exception>

TalvexApplication::TalvexApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // No display name: on Linux Qt would append it to every window title ("完成 — Talvex"), where
    // each box's title is to read exactly its caption.
    setApplicationName(QStringLiteral("Talvex"));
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
