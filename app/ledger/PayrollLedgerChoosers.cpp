#include "app/ledger/PayrollLedgerChoosers.h"

#include "app/pages/PageKit.h"
#include "platform/Skin.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

std::optional<LedgerChoice> ChooseLedger(QWidget* owner, platform::TSkinData* skin, const QString& folder,
                                         bool create)
{
    QFileDialog dialog(owner, create ? QStringLiteral("新建账本") : QStringLiteral("打开账本"));
    dialog.setNameFilters({QStringLiteral("账本 (*.sqlite)"), QStringLiteral("所有文件 (*)")});
    dialog.setDirectory(folder);
    constexpr int kDatabaseChosen = QDialog::Accepted + 1;
    if (create) {
        // An existing file is opened, never overwritten, so there is nothing to confirm.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(QStringLiteral("sqlite"));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Qt's own chooser, the one that takes a button of ours: 数据库… with 打开 and 取消.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* database =
                buttons->addButton(QStringLiteral("数据库…"), QDialogButtonBox::ActionRole);
            database->setObjectName(QStringLiteral("btnLedgerDatabase"));
            database->setToolTip(QStringLiteral("打开 PostgreSQL 数据库中的共用账本"));
            QObject::connect(database, &QPushButton::clicked, &dialog,
                             [&dialog] { static_cast<QDialog&>(dialog).done(kDatabaseChosen); });
        }
    }
    const int answer = dialog.exec();
    if (answer == kDatabaseChosen) {
        std::optional<DatabaseChoice> database = AskDatabase(owner, skin);
        if (!database)
            return std::nullopt;
        return LedgerChoice{{}, std::move(database)};
    }
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return LedgerChoice{dialog.selectedFiles().front(), std::nullopt};
}

std::optional<QString> ChooseSheetFile(QWidget* owner, LedgerImport::Kind kind)
{
    const bool month = kind != LedgerImport::Kind::kOpening;
    QFileDialog dialog(owner, month ? QStringLiteral("选择工资表") : QStringLiteral("选择期初数文件"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("工资表 (*.csv *.xlsx)"), QStringLiteral("所有文件 (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<ImportChoice> AskImportMonth(QWidget* owner, platform::TSkinData* skin, LedgerImport::Kind kind,
                                           const QString& sheet, ledger::YearMonth proposed)
{
    using Kind = LedgerImport::Kind;
    const bool month = kind != Kind::kOpening;
    const bool run = kind == Kind::kRun;
    QDialog dialog(owner);
    pagekit::NameWindow(&dialog, "dlgImportMonth",
                        run         ? QStringLiteral("导入工资表")
                            : month ? QStringLiteral("导入月份")
                                    : QStringLiteral("导入期初数"),
                        owner);
    auto* fileLabel = new QLabel(QStringLiteral("文件：") + QFileInfo(sheet).fileName(), &dialog);
    fileLabel->setObjectName(QStringLiteral("lblImportFile"));
    // Which of the client's sheets a month's file is; the wage sheet unless another is chosen.
    QComboBox* kindBox = nullptr;
    if (kind == Kind::kMonth) {
        kindBox = new QComboBox(&dialog);
        kindBox->setObjectName(QStringLiteral("cbImportKind"));
        platform::SetSkinClass(kindBox, "TComboBox");
        kindBox->addItem(QStringLiteral("工资薪金"), static_cast<int>(Kind::kMonth));
        kindBox->addItem(QStringLiteral("全年一次性奖金"), static_cast<int>(Kind::kBonus));
        kindBox->addItem(QStringLiteral("劳务报酬"), static_cast<int>(Kind::kLabour));
        kindBox->addItem(QStringLiteral("解除劳动关系一次性补偿收入"), static_cast<int>(Kind::kSeverance));
        kindBox->addItem(QStringLiteral("提前退休一次性补贴"), static_cast<int>(Kind::kEarlyRetirement));
        kindBox->addItem(QStringLiteral("上市公司股权激励"), static_cast<int>(Kind::kEquity));
        kindBox->setAccessibleName(QStringLiteral("所得项目"));
        kindBox->setToolTip(QStringLiteral("扣缴客户端的哪一种导入模板"));
    }
    auto* monthLabel =
        new QLabel(run ? QStringLiteral("这个工资表是哪个月的（按工资项目和所在城市的缴费规则计算）：")
                       : month ? QStringLiteral("这个文件是哪个月的工资表：")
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
    if (kindBox) // the question names the sheet chosen
        QObject::connect(kindBox, &QComboBox::currentIndexChanged, &dialog, [kindBox, monthLabel, picker] {
            monthLabel->setText(
                QStringLiteral("这个文件是哪个月的%1：")
                    .arg(kindBox->currentIndex() == 0 ? QStringLiteral("工资表") : kindBox->currentText()));
            picker->setAccessibleName(monthLabel->text());
        });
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
    if (kindBox) {
        auto* kindRow = new QHBoxLayout;
        auto* kindLabel = new QLabel(QStringLiteral("所得项目："), &dialog);
        kindLabel->setObjectName(QStringLiteral("lblImportKind"));
        kindLabel->setBuddy(kindBox);
        kindRow->addWidget(kindLabel);
        kindRow->addWidget(kindBox, 1);
        layout->addLayout(kindRow);
    }
    layout->addWidget(monthLabel);
    layout->addWidget(picker);
    layout->addWidget(buttons);
    picker->setFocus();
    if (skin) // once its controls are there: the skin dresses what the window holds
        skin->SkinForm(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ImportChoice{{picker->date().year(), picker->date().month()},
                        kindBox ? static_cast<Kind>(kindBox->currentData().toInt()) : kind};
}

std::optional<ExportChoice> ChooseExportFile(QWidget* owner, const QString& proposedName)
{
    const struct {
        QString filter;
        QString suffix;
        ledger::ReportFormat format;
    } kinds[] = {
        {QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("csv"), ledger::ReportFormat::kCsv},
        {QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx"), ledger::ReportFormat::kXlsx},
        {QStringLiteral("JSON 文件 (*.json)"), QStringLiteral("json"), ledger::ReportFormat::kJson},
    };
    QFileDialog dialog(owner, QStringLiteral("导出"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const auto& k : kinds)
        filters << k.filter;
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(kinds[0].suffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        for (const auto& k : kinds)
            if (k.filter == filter)
                dialog.setDefaultSuffix(k.suffix);
    });
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    ExportChoice chosen{dialog.selectedFiles().front(), ledger::ReportFormat::kCsv};
    const QString suffix = QFileInfo(chosen.fileName).suffix().toLower();
    for (const auto& k : kinds)
        if (k.suffix == suffix || (suffix.isEmpty() && k.filter == dialog.selectedNameFilter()))
            chosen.format = k.format;
    return chosen;
}
