#include "app/pages/PayrollLedgerImport.h"

#include "app/pages/PageKit.h"
#include "platform/Skin.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QVBoxLayout>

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

LedgerImport::LedgerImport(Request request, QObject* parent)
    : QObject(parent), FRequest(std::move(request)), FState(std::make_shared<State>())
{
    // The worker holds the state and copies of what it was asked, never this object.
    FThread = QThread::create([state = FState, kind = FRequest.kind, month = FRequest.month,
                               ledgerPath = LedgerFilePath(FRequest.ledger),
                               sheet = LedgerFilePath(FRequest.sheet), replace = FRequest.replace] {
        try {
            ledger::Ledger worker = ledger::Ledger::Open(ledgerPath);
            ledger::ImportOptions options;
            options.replace = replace;
            options.cancel = &state->cancel;
            options.progress = [&state](std::size_t done, std::size_t total) {
                state->total = total;
                state->done = done;
            };
            state->result = kind == Kind::kMonth ? worker.ImportMonth(month, sheet, options)
                                                 : worker.ImportOpening(month, sheet, options);
        } catch (const std::exception& e) {
            state->error = e.what();
        }
    });
    FThread->setObjectName(QStringLiteral("ledgerImport"));
    FThread->setParent(this);
    connect(FThread, &QThread::finished, this, &LedgerImport::finished);
    FThread->start();
}

LedgerImport::~LedgerImport()
{
    cancel();
    FThread->wait();
}

void LedgerImport::cancel() { FState->cancel = true; }

std::size_t LedgerImport::rowsDone() const { return FState->done; }

std::size_t LedgerImport::rows() const { return FState->total; }

std::optional<ledger::YearMonth> MonthInFileName(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("((?:19|20)\\d\\d)[-_.年]?(1[0-2]|0?[1-9])(?!\\d)"));
    const QRegularExpressionMatch m = pattern.match(QFileInfo(fileName).completeBaseName());
    if (!m.hasMatch())
        return std::nullopt;
    return ledger::YearMonth{m.captured(1).toInt(), m.captured(2).toInt()};
}

std::optional<ledger::YearMonth> AskImportMonth(QWidget* owner, platform::TSkinData* skin,
                                                LedgerImport::Kind kind, const QString& sheet,
                                                ledger::YearMonth proposed)
{
    const bool month = kind == LedgerImport::Kind::kMonth;
    QDialog dialog(owner);
    pagekit::NameWindow(&dialog, "dlgImportMonth",
                        month ? QStringLiteral("导入月份") : QStringLiteral("导入期初数"), owner);
    auto* fileLabel = new QLabel(QStringLiteral("文件：") + QFileInfo(sheet).fileName(), &dialog);
    fileLabel->setObjectName(QStringLiteral("lblImportFile"));
    auto* monthLabel =
        new QLabel(month ? QStringLiteral("这个文件是哪个月的工资表：")
                         : QStringLiteral("期初数截至哪个月之前（账本从这个月起导入工资表）："),
                   &dialog);
    monthLabel->setObjectName(QStringLiteral("lblImportMonth"));
    QDateEdit* picker = pagekit::DatePicker(&dialog, "edtImportMonth", {});
    picker->setDisplayFormat(QStringLiteral("yyyy-MM"));
    picker->setDateRange(QDate(1000, 1, 1), QDate(9999, 12, 1));
    picker->setDate(QDate(proposed.year, proposed.month, 1));
    picker->setCurrentSection(QDateTimeEdit::MonthSection);
    picker->setAccessibleName(monthLabel->text());
    monthLabel->setBuddy(picker);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnImportOk"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnImportCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fileLabel);
    layout->addWidget(monthLabel);
    layout->addWidget(picker);
    layout->addWidget(buttons);
    picker->setFocus();
    if (skin) // once its controls are there: the skin dresses what the window holds
        skin->SkinForm(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ledger::YearMonth{picker->date().year(), picker->date().month()};
}
