// The ledger window's vouchers and bank file: written by the ledger's use cases on the window's
// own connection, a refusal's people shown in the window's problems panel.
#include "app/ledger/LedgerMoneyOut.h"

#include "app/ledger/LedgerFiles.h"
#include "app/pages/PageKit.h"
#include "core/ProgramModule.h"
#include "core/Text.h"
#include "ledger/MonthMoney.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QStringList>

#include <filesystem>

namespace {

std::optional<payrun::MoneyFileFormat> FormatOf(const std::filesystem::path& path)
{
    const std::string extension = path.extension().string();
    if (EqualsAsciiNoCase(extension, ".xlsx"))
        return payrun::MoneyFileFormat::kXlsx;
    if (EqualsAsciiNoCase(extension, ".csv"))
        return payrun::MoneyFileFormat::kCsv;
    if (EqualsAsciiNoCase(extension, ".txt"))
        return payrun::MoneyFileFormat::kText;
    if (EqualsAsciiNoCase(extension, ".json"))
        return payrun::MoneyFileFormat::kJson;
    return std::nullopt;
}

// A bank refusal's line, "姓名：reason", as a bad row: the person under 列.
ledger::BadRow ProblemRow(const std::string& problem)
{
    static const std::string kColon = "：";
    const std::size_t colon = problem.find(kColon);
    if (colon == std::string::npos)
        return {0, "", problem};
    return {0, problem.substr(0, colon), problem.substr(colon + kColon.size())};
}

} // namespace

LedgerMoneyOut::LedgerMoneyOut(QWidget* window, const std::optional<ledger::Ledger>& book)
    : QObject(window), window(window), book(book)
{
    vouchersButton = pagekit::Button(window, "btnLedgerVouchers", QStringLiteral("凭证…"));
    vouchersButton->setToolTip(QStringLiteral("将本月工资的记账凭证（计提、发放）保存为 XLSX、CSV 或文本"));
    bankButton = pagekit::Button(window, "btnLedgerBank", QStringLiteral("代发文件…"));
    bankButton->setToolTip(QStringLiteral("将本月实发工资保存为银行代发工资文件"));
    for (QPushButton* b : {vouchersButton, bankButton}) {
        b->setMinimumSize(91, 26);
        b->setEnabled(false);
    }
    connect(vouchersButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this->window, [this] { save(true); }); });
    connect(bankButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this->window, [this] { save(false); }); });
}

void LedgerMoneyOut::addButtons(QBoxLayout* row) const
{
    row->addWidget(vouchersButton);
    row->addWidget(bankButton);
}

void LedgerMoneyOut::showMonth(std::optional<ledger::YearMonth> shown, bool run)
{
    month = shown;
    vouchersButton->setEnabled(run && month);
    bankButton->setEnabled(run && month);
}

bool LedgerMoneyOut::writeVouchers(const QString& fileName, QString& error) const
{
    if (!book || !month) {
        error = QStringLiteral("没有可以生成凭证的月份。");
        return false;
    }
    const std::filesystem::path path = LedgerFilePath(fileName);
    payrun::VoucherRequest request;
    request.month = *month;
    if (const std::optional<payrun::MoneyFileFormat> format = FormatOf(path))
        request.format = *format;
    else {
        error = QStringLiteral("凭证只能保存为 .xlsx、.csv、.txt 或 .json 文件：%1").arg(fileName);
        return false;
    }
    request.output = {path, fileName.toStdString()};
    try {
        payrun::MonthVouchers(*book, request, module::ProgramFolder());
        return true;
    } catch (const payrun::VoucherError& e) {
        error = QStringLiteral("无法生成 %1 的凭证：%2").arg(MonthText(*month), pagekit::Text(e.what()));
        return false;
    } catch (const std::exception& e) {
        error = SaveFailure(fileName, e);
        return false;
    }
}

bool LedgerMoneyOut::writeBankFile(const QString& fileName, QString& error, std::vector<ledger::BadRow>* rows,
                                   QString* note) const
{
    if (!book || !month) {
        error = QStringLiteral("没有可以生成代发文件的月份。");
        return false;
    }
    const std::filesystem::path path = LedgerFilePath(fileName);
    payrun::BankRequest request;
    request.month = *month;
    if (const std::optional<payrun::MoneyFileFormat> format = FormatOf(path))
        request.format = *format;
    else {
        error = QStringLiteral("代发文件只能保存为 .xlsx、.csv、.txt 或 .json 文件：%1").arg(fileName);
        return false;
    }
    request.output = {path, fileName.toStdString()};
    try {
        const payrun::BankOut out = payrun::MonthBankFile(*book, request, module::ProgramFolder());
        if (!out.problems.empty()) {
            error = QStringLiteral("%1 有 %2 人的银行账号有误，代发文件未生成：")
                        .arg(MonthText(*month))
                        .arg(out.problems.size());
            if (rows)
                for (const std::string& problem : out.problems)
                    rows->push_back(ProblemRow(problem));
            return false;
        }
        if (note && !out.unpaid.empty()) {
            QStringList names;
            for (const std::string& name : out.unpaid)
                names << QString::fromStdString(name);
            *note = QStringLiteral("实发工资为 0，不在代发文件中：%1").arg(names.join(QStringLiteral("、")));
        }
        return true;
    } catch (const std::exception& e) {
        error = SaveFailure(fileName, e);
        return false;
    }
}

void LedgerMoneyOut::save(bool vouchers)
{
    if (!month)
        return;
    const QString what = vouchers ? QStringLiteral("凭证") : QStringLiteral("代发文件");
    QFileDialog dialog(window, QStringLiteral("保存") + what);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("CSV 文件 (*.csv)"),
                           QStringLiteral("文本文件 (*.txt)")});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.selectFile(QStringLiteral("%1-%2.xlsx").arg(what, MonthText(*month)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().front();
    QString error, note;
    std::vector<ledger::BadRow> rows;
    const bool written = vouchers ? writeVouchers(chosen, error) : writeBankFile(chosen, error, &rows, &note);
    if (!written) {
        if (rows.empty())
            pagekit::ShowError(window, error);
        else
            Q_EMIT refused(error, rows);
        return;
    }
    Q_EMIT done(QStringLiteral("已保存 %1 的%2：%3%4")
                    .arg(MonthText(*month), what, QDir::toNativeSeparators(chosen),
                         note.isEmpty() ? QString() : QStringLiteral("。") + note));
}
