#include "app/ledger/LedgerFiles.h"

#include "app/pages/PageKit.h"

#include <QFile>

std::filesystem::path LedgerFilePath(const QString& fileName)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(fileName.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

QString LedgerFileName(const std::filesystem::path& path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

namespace {

QString RefusalText(const ledger::OwnFileError& refusal)
{
    return QString::fromStdString(refusal.what()) + QStringLiteral("。");
}

} // namespace

QString SaveFailure(const QString& fileName, const std::exception& failure)
{
    if (const auto* refusal = dynamic_cast<const ledger::OwnFileError*>(&failure))
        return RefusalText(*refusal);
    return QStringLiteral("无法保存文件 %1：%2").arg(fileName, pagekit::Text(failure.what()));
}

std::optional<QString> OutputRefused(const ledger::Ledger* book, const QString& fileName,
                                     std::string_view what)
{
    try {
        ledger::RefuseOwnFile(book, LedgerFilePath(fileName), fileName.toStdString(), what);
    } catch (const ledger::OwnFileError& refusal) {
        return RefusalText(refusal);
    }
    return std::nullopt;
}

QString MonthText(ledger::YearMonth month) { return QString::fromStdString(ledger::YearMonthText(month)); }
