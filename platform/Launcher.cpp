#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>

namespace platform {

QString ProgramDir() { return QCoreApplication::applicationDirPath(); }

QFunctionPointer ResolveProgramModule(const char* fileName, const char* symbol,
                                      const std::function<void()>& beforeLoad)
{
    const QDir dir(ProgramDir());
    for (const char* folder : {".", "../lib/talvex"}) {
        const QString path = QDir::cleanPath(
            dir.absoluteFilePath(QLatin1String(folder) + QLatin1Char('/') + QLatin1String(fileName)));
        if (!QFileInfo(path).isFile())
            continue;
        if (beforeLoad)
            beforeLoad();
        QLibrary lib(path);
        lib.setLoadHints(QLibrary::PreventUnloadHint); // what it makes lives until the end
        if (QFunctionPointer f = lib.resolve(symbol))
            return f;
    }
    return nullptr;
}

bool StartFromProgramDir(const QString& fileName)
{
    const QString path = QDir(ProgramDir()).absoluteFilePath(fileName);
    return QProcess::startDetached(path, {});
}

bool IsWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool OpenWebAddress(const QUrl& url)
{
    if (!url.isValid() || !IsWebScheme(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
