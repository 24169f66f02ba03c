#include "app/pages/DepreciationScheduleWindow.h"

#include "app/pages/PageKit.h"
#include "platform/Dialogs.h"
#include "platform/Skin.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

DepreciationScheduleWindow::DepreciationScheduleWindow(QWidget* owner, calc::ScheduleMethod method)
    : QWidget(owner, Qt::Window)
{
    pagekit::NameWindow(this, "frmDepreciationSchedule", QStringLiteral("折旧计划表"), owner);
    resize(640, 600);

    methodBox = new QComboBox(this);
    methodBox->setObjectName(QStringLiteral("cbScheduleMethod"));
    platform::SetSkinClass(methodBox, "TComboBox");
    for (const calc::ScheduleMethod m : calc::kScheduleMethods) {
        methodBox->addItem(pagekit::Text(calc::ScheduleMethodName(m)), static_cast<int>(m));
        if (m == method)
            methodBox->setCurrentIndex(methodBox->count() - 1);
    }
    auto* methodLabel = new QLabel(QStringLiteral("折旧方法"), this);
    methodLabel->setObjectName(QStringLiteral("lblScheduleMethod"));
    pagekit::NameByCaption(methodBox, methodLabel);
    connect(methodBox, &QComboBox::currentIndexChanged, this, &DepreciationScheduleWindow::showSchedule);

    inputsLabel = new QLabel(this);
    inputsLabel->setObjectName(QStringLiteral("lblScheduleInputs"));
    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QStringLiteral("lblScheduleError"));
    errorLabel->setStyleSheet(QStringLiteral("color: #C0392B;"));
    errorLabel->setWordWrap(true);

    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("grdSchedule"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setAccessibleName(QStringLiteral("折旧计划表"));

    chartPanel = new QWidget(this);
    chartPanel->setObjectName(QStringLiteral("pnlScheduleChart"));
    chartPanel->setMinimumHeight(200);

    copyButton = pagekit::Button(this, "btnScheduleCopy", QStringLiteral("复制表格"));
    saveButton = pagekit::Button(this, "btnScheduleSave", QStringLiteral("保存为CSV…"));
    for (QPushButton* b : {copyButton, saveButton})
        b->setMinimumSize(91, 26);
    connect(copyButton, &QPushButton::clicked, this, &DepreciationScheduleWindow::copyTable);
    connect(saveButton, &QPushButton::clicked, this, &DepreciationScheduleWindow::saveTable);

    auto* top = new QHBoxLayout;
    top->addWidget(methodLabel);
    top->addWidget(methodBox);
    top->addSpacing(16);
    top->addWidget(inputsLabel, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(copyButton);
    bar->addWidget(saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addWidget(errorLabel);
    layout->addWidget(table, 1);
    layout->addWidget(chartPanel, 1);
    layout->addLayout(bar);
}

void DepreciationScheduleWindow::ShowInputs(iit::Cents newCost, iit::Cents newSalvage, long double newLife)
{
    cost = newCost;
    salvage = newSalvage;
    life = newLife;
    showSchedule();
}

void DepreciationScheduleWindow::showSchedule()
{
    // Half a year or more counts as a year, as the field's figure is rounded; the range is checked
    // before the conversion, so no figure of the field can overflow it.
    const bool lifeUsable = life >= 0.5L && life < calc::kMaxScheduleLife + 0.5L;
    const int years = lifeUsable ? static_cast<int>(std::floor(life + 0.5L)) : 0;
    inputsLabel->setText(QStringLiteral("原值 %1　净残值 %2　使用年限 %3")
                             .arg(pagekit::MoneyText(cost), pagekit::MoneyText(salvage),
                                  lifeUsable ? QStringLiteral("%1 年").arg(years) : QStringLiteral("—")));

    QString refusal;
    std::vector<calc::ScheduleYear> schedule;
    const auto method = static_cast<calc::ScheduleMethod>(methodBox->currentData().toInt());
    if (cost < 0 || cost > iit::kMaxMoney)
        refusal = QStringLiteral("固定资产原值须在 0 到 %1 之间。").arg(pagekit::MoneyText(iit::kMaxMoney));
    else if (salvage < 0 || salvage > cost)
        refusal = QStringLiteral("预计净残值须在 0 到固定资产原值之间。");
    else if (!lifeUsable)
        refusal =
            QStringLiteral("预计使用期间数须为 1 到 %1 年（按四舍五入取整年）。").arg(calc::kMaxScheduleLife);
    else {
        try {
            schedule = calc::DepreciationSchedule(method, cost, salvage, years);
        } catch (const std::invalid_argument&) {
            refusal = QStringLiteral("这些数据无法编制折旧计划表。");
        }
    }
    errorLabel->setText(refusal);
    errorLabel->setVisible(!refusal.isEmpty());
    copyButton->setEnabled(refusal.isEmpty());
    saveButton->setEnabled(refusal.isEmpty());

    cells.clear();
    if (refusal.isEmpty()) {
        const calc::MethodSchedule shown[] = {{method, schedule}};
        cells = calc::ScheduleTableCells(shown);
    }
    const int rows = cells.empty() ? 0 : static_cast<int>(cells.size()) - 1;
    const int columns = cells.empty() ? 0 : static_cast<int>(cells.front().size());
    table->clear();
    table->setRowCount(rows);
    table->setColumnCount(columns);
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << QString::fromStdString(cells.front()[static_cast<std::size_t>(c)]);
    table->setHorizontalHeaderLabels(header);
    // The copied and saved cells hold plain figures for spreadsheets; the window groups
    // thousands as the fields do.
    for (int r = 0; r < rows; ++r) {
        const calc::ScheduleYear& y = schedule[static_cast<std::size_t>(r)];
        const QString shown[] = {QString::number(y.year), pagekit::MoneyText(y.depreciation),
                                 pagekit::MoneyText(y.accumulated), pagekit::MoneyText(y.bookValue)};
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(shown[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }

    TMonthChartRequest chart;
    chart.host = chartPanel;
    chart.title = QStringLiteral("期末账面价值（元）");
    for (const calc::ScheduleYear& y : schedule) {
        chart.months << QStringLiteral("第%1年").arg(y.year);
        chart.values << static_cast<double>(y.bookValue) / 100.0; // drawn only
    }
    if (const TShowMonthChartFn show = pagekit::MonthChartEntry())
        show(kMonthChartAbi, &chart);
}

void DepreciationScheduleWindow::copyTable()
{
    if (cells.empty())
        return;
    pagekit::CopyToClipboard(QString::fromStdString(TableTsv(cells)));
    pagekit::TellCopied(this);
}

void DepreciationScheduleWindow::saveTable()
{
    if (cells.empty())
        return;
    const QString fileName = pagekit::AskCsvFileName(this, QStringLiteral("折旧计划表.csv"));
    QString error;
    if (!fileName.isEmpty() && !saveCsv(fileName, error))
        pagekit::ShowError(this, error);
}

bool DepreciationScheduleWindow::saveCsv(const QString& fileName, QString& error) const
{
    return pagekit::WriteWholeFile(fileName, TableCsv(cells), error);
}
