// The ledger window's payslips and tax sheet: gathered and written by the ledger's use cases on
// the window's own connection to the ledger (the PDF through its module), and painted for the
// print preview by the same drawing as the PDF.
#include "app/ledger/LedgerPayslips.h"

#include "app/ledger/LedgerFiles.h"
#include "app/ledger/LedgerMoneyOut.h"
#include "app/pages/PageKit.h"
#include "formats/SlipsPainter.h"
#include "ledger/MonthSlips.h"
#include "ledger/TaxSheetOut.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>

#include <filesystem>
#include <initializer_list>
#include <vector>

namespace {

struct FileKind {
    QString filter;
    QString suffix;
};

// A file to save to, proposing `proposedName`; a name without a suffix takes the chosen filter's.
std::optional<QString> AskSaveFile(QWidget* owner, const QString& title, const QString& proposedName,
                                   std::initializer_list<FileKind> kinds)
{
    QFileDialog dialog(owner, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const FileKind& k : kinds)
        filters << k.filter;
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(kinds.begin()->suffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        for (const FileKind& k : kinds)
            if (k.filter == filter)
                dialog.setDefaultSuffix(k.suffix);
    });
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

// The slips' drawing lays out A4 portrait from the paper's corner; the printer's own margins lie
// inside the slips' 12 mm.
void UseA4(QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
}

int PaintOn(QPrinter& printer, const std::vector<payrun::Payslip>& slips, QString& error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QStringLiteral("无法开始打印工资条。");
        return 0;
    }
    const int pages = payrun::PaintSlips(painter, printer, slips);
    if (!painter.end() || pages == 0) {
        error = QStringLiteral("无法打印工资条。");
        return 0;
    }
    return pages;
}

const QString kNoFont =
    QStringLiteral("找不到中文字体，无法打印工资条：请安装 fonts-wqy-zenhei 或 fonts-noto-cjk");

} // namespace

LedgerPayslips::LedgerPayslips(QWidget* window, const std::optional<ledger::Ledger>& book)
    : QObject(window), window(window), book(book)
{
    slipsButton = pagekit::Button(window, "btnLedgerSlips", QStringLiteral("工资条…"));
    slipsButton->setToolTip(QStringLiteral("将本月工资表算出的工资条保存为 PDF（打印后裁开分发）或 XLSX"));
    printButton = pagekit::Button(window, "btnLedgerPrintSlips", QStringLiteral("打印工资条…"));
    printButton->setToolTip(QStringLiteral("预览并打印本月的工资条"));
    taxSheetButton = pagekit::Button(window, "btnLedgerTaxSheet", QStringLiteral("申报表…"));
    taxSheetButton->setToolTip(
        QStringLiteral("将本月保存为个税扣缴客户端的正常工资薪金所得导入表（XLSX 或 CSV）"));
    for (QPushButton* b : {slipsButton, printButton, taxSheetButton}) {
        b->setMinimumSize(91, 26);
        b->setEnabled(false);
    }
    connect(slipsButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this->window, [this] { saveSlips(); }); });
    connect(printButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this->window, [this] { previewSlips(); }); });
    connect(taxSheetButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this->window, [this] { saveTaxSheet(); }); });
    money = new LedgerMoneyOut(window, book);
    connect(money, &LedgerMoneyOut::done, this, &LedgerPayslips::done);
}

void LedgerPayslips::addButtons(QBoxLayout* row) const
{
    for (QPushButton* b : {slipsButton, printButton, taxSheetButton})
        row->addWidget(b);
    money->addButtons(row);
}

void LedgerPayslips::showMonth(std::optional<ledger::YearMonth> shown, bool idle)
{
    month = shown;
    bool wages = false, run = false;
    if (idle && book && month) {
        try {
            wages = book->HasSheet(*month, ledger::SheetKind::kWages);
            run = wages && book->HasRun(*month);
        } catch (const std::exception&) {
            // The window has said already that the ledger cannot be read.
        }
    }
    slipsButton->setEnabled(run);
    printButton->setEnabled(run);
    taxSheetButton->setEnabled(wages);
    money->showMonth(month, run);
}

namespace {

// The month's slips; none, with the reason, when it was not run or cannot be read.
std::vector<payrun::Payslip> SlipsOf(const std::optional<ledger::Ledger>& book,
                                     std::optional<ledger::YearMonth> month, QString& error)
{
    if (!book || !month) {
        error = QStringLiteral("没有可以生成工资条的月份。");
        return {};
    }
    try {
        std::vector<payrun::Payslip> slips = ledger::MonthSlips(*book, *month);
        if (slips.empty())
            error = QStringLiteral("%1 没有人员，没有工资条。").arg(MonthText(*month));
        return slips;
    } catch (const std::exception& e) {
        error = QStringLiteral("无法生成 %1 的工资条：%2").arg(MonthText(*month), pagekit::Text(e.what()));
        return {};
    }
}

} // namespace

bool LedgerPayslips::writeSlips(const QString& fileName, QString& error, QString* note) const
{
    const std::vector<payrun::Payslip> slips = SlipsOf(book, month, error);
    if (slips.empty())
        return false;
    try {
        const std::vector<std::string> undrawn =
            ledger::SaveSlips(*book, slips, LedgerFilePath(fileName), fileName.toStdString());
        if (note && !undrawn.empty()) {
            QStringList names;
            for (const std::string& name : undrawn)
                names << QString::fromStdString(name);
            *note =
                QStringLiteral("%1 人的姓名有字体中没有的字，工资条上显示为空框（可安装 fonts-hanazono）：%2")
                    .arg(undrawn.size())
                    .arg(names.join(QStringLiteral("、")));
        }
        return true;
    } catch (const std::exception& e) {
        error = SaveFailure(fileName, e);
        return false;
    }
}

int LedgerPayslips::printSlips(QPrinter& printer, QString& error) const
{
    const std::vector<payrun::Payslip> slips = SlipsOf(book, month, error);
    if (slips.empty())
        return 0;
    if (!payrun::SlipsFontFound()) {
        error = kNoFont;
        return 0;
    }
    UseA4(printer);
    return PaintOn(printer, slips, error);
}

bool LedgerPayslips::writeTaxSheet(const QString& fileName, QString& error, QString* note) const
{
    if (!book || !month) {
        error = QStringLiteral("没有可以生成申报表的月份。");
        return false;
    }
    const std::filesystem::path path = LedgerFilePath(fileName);
    if (!ledger::IsTaxSheetFile(path)) {
        error = QStringLiteral("申报表只能保存为 .xlsx 或 .csv 文件：%1").arg(fileName);
        return false;
    }
    try {
        const std::size_t flagged = ledger::WriteMonthTaxSheet(*book, *month, path, fileName.toStdString());
        if (note && flagged > 0)
            *note = QStringLiteral("%1 人有“适用6万元减除”或“本年首次取得工资”，申报表没有这两列，"
                                   "请在个税扣缴客户端的人员信息中设置。")
                        .arg(flagged);
        return true;
    } catch (const std::exception& e) {
        error = SaveFailure(fileName, e);
        return false;
    }
}

void LedgerPayslips::saveSlips()
{
    if (!month)
        return;
    const std::optional<QString> chosen = AskSaveFile(
        window, QStringLiteral("保存工资条"), QStringLiteral("工资条-%1.pdf").arg(MonthText(*month)),
        {{QStringLiteral("PDF 工资条 (*.pdf)"), QStringLiteral("pdf")},
         {QStringLiteral("Excel 工资条 (*.xlsx)"), QStringLiteral("xlsx")}});
    if (!chosen)
        return;
    QString error, note;
    if (!writeSlips(*chosen, error, &note))
        pagekit::ShowError(window, error);
    else
        Q_EMIT done(QStringLiteral("已保存 %1 的工资条：%2%3")
                        .arg(MonthText(*month), QDir::toNativeSeparators(*chosen),
                             note.isEmpty() ? QString() : QStringLiteral("。") + note));
}

void LedgerPayslips::saveTaxSheet()
{
    if (!month)
        return;
    const std::optional<QString> chosen =
        AskSaveFile(window, QStringLiteral("保存申报表"),
                    QStringLiteral("正常工资薪金所得-%1.xlsx").arg(MonthText(*month)),
                    {{QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx")},
                     {QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("csv")}});
    if (!chosen)
        return;
    QString error, note;
    if (!writeTaxSheet(*chosen, error, &note)) {
        pagekit::ShowError(window, error);
        return;
    }
    Q_EMIT done(QStringLiteral("已保存 %1 的申报表：%2%3")
                    .arg(MonthText(*month), QDir::toNativeSeparators(*chosen),
                         note.isEmpty() ? QString() : QStringLiteral("。") + note));
}

void LedgerPayslips::previewSlips()
{
    QString error;
    const std::vector<payrun::Payslip> slips = SlipsOf(book, month, error);
    if (slips.empty()) {
        pagekit::ShowError(window, error);
        return;
    }
    if (!payrun::SlipsFontFound()) {
        pagekit::ShowError(window, kNoFont);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    UseA4(printer);
    printer.setDocName(QStringLiteral("工资条 %1").arg(MonthText(*month)));
    QPrintPreviewDialog preview(&printer, window);
    preview.setObjectName(QStringLiteral("dlgPrintSlips"));
    preview.setWindowTitle(QStringLiteral("打印工资条 %1").arg(MonthText(*month)));
    // The preview paints again whenever the page setup changes.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&slips](QPrinter* target) {
        QString ignored; // an empty preview says it
        PaintOn(*target, slips, ignored);
    });
    preview.resize(900, 760);
    preview.exec();
}
