#include "platform/Updater.h"

#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace platform {

namespace {
#if defined(_WIN32) && !defined(_WIN64)
#define TALVEX_UPDATER_CALL __stdcall
#else
#define TALVEX_UPDATER_CALL
#endif
// DoUpdate(window handle, update address); its result is ignored.
using DoUpdateProc = int(TALVEX_UPDATER_CALL*)(void* window, const char* address);
} // namespace

UpdateCall CallDoUpdate(std::uintptr_t window, const QByteArray& address, const QString& folder)
{
    const QString dir = folder.isEmpty() ? ProgramDir() : folder;
    const QString path = QDir(dir).absoluteFilePath(QString::fromLatin1(kUpdaterFileName));
    // Check first: QLibrary would otherwise also try decorated names (lib…, .so) for a missing file.
    if (!QFileInfo(path).isFile())
        return UpdateCall::Missing;
    QLibrary lib(path);
    auto proc = reinterpret_cast<DoUpdateProc>(lib.resolve("DoUpdate"));
    if (!proc)
        return UpdateCall::Missing;
    const QByteArray text = address; // owns the terminating NUL for the call
    proc(reinterpret_cast<void*>(window), text.constData());
    // The library stays loaded: the updater may leave work running in it.
    return UpdateCall::Called;
}

} // namespace platform
