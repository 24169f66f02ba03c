#include "app/TalvexApplication.h"

#include <QLibraryInfo>
#include <QTranslator>

#include "platform/Dialogs.h"

#include <exception>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The signal handler may only write: it wakes the event loop through this pair of sockets.
int terminateSockets[2] = {-1, -1};

void OnTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(terminateSockets[0], &byte, 1);
}
} // namespace
#endif

TalvexApplication::TalvexApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // No display name: on Linux Qt would append it to every window title ("完成 — Talvex"), where
    // each box's title is to read exactly its caption.
    setApplicationName(QStringLiteral("Talvex"));
    SpeakChinese();
    QuitOnTerminate();
}

void TalvexApplication::SpeakChinese()
{
    // The program speaks Chinese whatever the system's language, and so do Qt's own dialogs and
    // menus (the file chooser, an edit field's menu, the calendar) when Qt's translations are
    // installed; without them those stay in English.
    auto* qt = new QTranslator(this);
    if (qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
    else
        delete qt;
}

void TalvexApplication::QuitOnTerminate()
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminateSockets) != 0)
        return;
    auto* notifier = new QSocketNotifier(terminateSockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(terminateSockets[1], &byte, 1);
        closeAllWindows();
        quit();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
#endif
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
