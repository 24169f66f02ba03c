#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>

namespace platform {

QString ProgramDir()
{
    return QCoreApplication::applicationDirPath();
}

bool StartFromProgramDir(const QString& fileName)
{
    const QString path = QDir(ProgramDir()).absoluteFilePath(fileName);
    return QProcess::startDetached(path, {});
}

bool OpenWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
