// The window itself: its controls laid out, and the months, the month's report and a person's
// year shown from its own connection to the ledger. Its files are in PayrollLedgerWindowFiles.cpp,
// its employers in PayrollLedgerWindowCompany.cpp, its import flow in PayrollLedgerWindowImport.cpp.
#include "app/ledger/PayrollLedgerWindow.h"

#include "app/ledger/LedgerDatabase.h"
#include "app/ledger/LedgerSectionsPanel.h"
#include "app/ledger/LedgerMoneyOut.h"
#include "app/ledger/LedgerPayslips.h"
#include "app/ledger/PayrollLedgerModel.h"
#include "app/pages/PageKit.h"
#include "app/pages/WithholdingDetail.h"
#include "ledger/PayrollRun.h"
#include "platform/Skin.h"
#include "platform/Theme.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

PayrollLedgerWindow::PayrollLedgerWindow(QWidget* owner, platform::TSkinData* skin,
                                         const QString& startingLedger)
    : QWidget(owner, Qt::Window), skin(skin)
{
    pagekit::NameWindow(this, "frmPayrollLedger", QStringLiteral("工资薪金台账"), owner);
    if (!owner) // the window alone (--ledger-window): the font every window of the program has
        setFont(platform::ProgramFont());

    auto caption = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };

    QLabel* ledgerLabel = caption("lblLedgerPath", QStringLiteral("账本"));
    ledgerPathEdit = new QLineEdit(this);
    ledgerPathEdit->setObjectName(QStringLiteral("edtLedgerPath"));
    ledgerPathEdit->setReadOnly(true);
    ledgerPathEdit->setAccessibleName(QStringLiteral("账本文件"));
    ledgerLabel->setBuddy(ledgerPathEdit);
    openButton = pagekit::Button(this, "btnOpenLedger", QStringLiteral("打开账本…"));
    newButton = pagekit::Button(this, "btnNewLedger", QStringLiteral("新建账本…"));
    openButton->setToolTip(QStringLiteral("打开另一个扣缴单位的账本文件"));
    newButton->setToolTip(QStringLiteral("为另一个扣缴单位建立账本文件"));
    connect(openButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { chooseLedger(false); }); });
    connect(newButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { chooseLedger(true); }); });

    // Shown only while the ledger holds more than one employer (showCompanies).
    companyLabel = caption("lblLedgerCompany", QStringLiteral("扣缴单位"));
    companyBox = new QComboBox(this);
    companyBox->setObjectName(QStringLiteral("cbLedgerCompany"));
    platform::SetSkinClass(companyBox, "TComboBox");
    companyBox->setMinimumWidth(200);
    companyBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pagekit::NameByCaption(companyBox, companyLabel);
    companyLabel->hide();
    companyBox->hide();
    connect(companyBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { pagekit::Guarded(this, [this, index] { useCompany(index); }); });

    QLabel* monthLabel = caption("lblLedgerMonth", QStringLiteral("月份"));
    monthBox = new QComboBox(this);
    monthBox->setObjectName(QStringLiteral("cbLedgerMonth"));
    platform::SetSkinClass(monthBox, "TComboBox");
    monthBox->setMinimumWidth(100);
    pagekit::NameByCaption(monthBox, monthLabel);
    connect(monthBox, &QComboBox::currentIndexChanged, this, &PayrollLedgerWindow::showReport);
    importMonthButton = pagekit::Button(this, "btnImportMonth", QStringLiteral("导入月份…"));
    importMonthButton->setToolTip(
        QStringLiteral("导入一个月的工资表（CSV 或 XLSX，扣缴客户端的正常工资薪金模板）"));
    importOpeningButton = pagekit::Button(this, "btnImportOpening", QStringLiteral("导入期初数…"));
    importOpeningButton->setToolTip(QStringLiteral("年度中途启用账本时，导入各人自1月起的累计数"));
    connect(importMonthButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { chooseImport(ImportKind::kMonth); }); });
    connect(importOpeningButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { chooseImport(ImportKind::kOpening); }); });
    // In the month row's free room, so that they are there however many employers the ledger
    // holds and nothing else moves.
    addCompanyButton = pagekit::Button(this, "btnAddCompany", QStringLiteral("新增单位…"));
    addCompanyButton->setToolTip(QStringLiteral("在这个账本中添加一个扣缴单位"));
    rulesButton = pagekit::Button(this, "btnContributionRules", QStringLiteral("缴费规则…"));
    rulesButton->setToolTip(QStringLiteral("扣缴单位所在城市当月的社保和公积金缴费基数、比例及其出处"));
    connect(addCompanyButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { addCompany(); }); });
    connect(rulesButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { showContributionRules(); }); });

    QLabel* findLabel = caption("lblLedgerFind", QStringLiteral("查找"));
    findEdit = new QLineEdit(this);
    findEdit->setObjectName(QStringLiteral("edtFind"));
    findEdit->setPlaceholderText(QStringLiteral("姓名或证件号码"));
    findEdit->setAccessibleName(QStringLiteral("查找"));
    findEdit->setClearButtonEnabled(true);
    findEdit->setMinimumWidth(180);
    findLabel->setBuddy(findEdit);

    statusLabel = caption("lblImportStatus", QString());
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("prgImport"));
    progressBar->setAccessibleName(QStringLiteral("导入进度"));
    progressBar->setMinimumWidth(240);
    progressBar->hide();
    cancelButton = pagekit::Button(this, "btnCancelImport", QStringLiteral("取消"));
    cancelButton->hide();
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (import)
            import->cancel();
    });
    progressTimer = new QTimer(this);
    progressTimer->setInterval(100);
    connect(progressTimer, &QTimer::timeout, this, &PayrollLedgerWindow::showProgress);

    reportModel = new LedgerReportModel(LedgerReportModel::Part::kPeople, this);
    totalModel = new LedgerReportModel(LedgerReportModel::Part::kTotal, this);
    findModel = new LedgerFindModel(reportModel);
    connect(findEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        findModel->setFindText(text);
        showCount();
    });

    // Rows of one height, set once, so that 100,000 of them scroll without measuring any.
    auto makeTable = [this](const char* name, const QString& accessibleName) {
        auto* view = new QTableView(this);
        view->setObjectName(QString::fromLatin1(name));
        view->setAccessibleName(accessibleName);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setWordWrap(false);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
        view->verticalHeader()->setVisible(false);
        view->horizontalHeader()->setHighlightSections(false);
        return view;
    };
    table = makeTable("grdLedger", QStringLiteral("本月各人预扣预缴税额"));
    table->setModel(findModel);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); // the sheet's order first
    table->setSortingEnabled(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table->setToolTip(QStringLiteral("双击一行，看此人全年的预扣明细"));
    connect(table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { showPersonYear(index.row()); });

    // The 合计 line stays in sight below the table, its columns under the table's.
    totalTable = makeTable("grdLedgerTotal", QStringLiteral("合计"));
    totalTable->setModel(totalModel);
    totalTable->horizontalHeader()->setVisible(false);
    totalTable->setSelectionMode(QAbstractItemView::NoSelection);
    totalTable->setFocusPolicy(Qt::NoFocus);
    totalTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totalTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totalTable->setFixedHeight(totalTable->verticalHeader()->defaultSectionSize() +
                               2 * totalTable->frameWidth());
    QFont bold = font();
    bold.setBold(true);
    totalTable->setFont(bold);
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, totalTable->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { totalTable->setColumnWidth(column, width); });

    sectionsPanel = new LedgerSectionsPanel(this);

    problemsPanel = new QWidget(this);
    problemsPanel->setObjectName(QStringLiteral("pnlImportProblems"));
    problemsLabel = new QLabel(problemsPanel);
    problemsLabel->setObjectName(QStringLiteral("lblImportProblems"));
    problemsLabel->setWordWrap(true);
    problemsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problemsLabel->setStyleSheet(QStringLiteral("color: #C0392B;"));
    badRowsModel = new BadRowsModel(this);
    badRowsTable = makeTable("grdBadRows", QStringLiteral("有误的行"));
    badRowsTable->setParent(problemsPanel);
    badRowsTable->setModel(badRowsModel);
    badRowsTable->setMaximumHeight(160);
    badRowsTable->horizontalHeader()->setStretchLastSection(true);
    badRowsTable->setColumnWidth(0, 60);
    badRowsTable->setColumnWidth(1, 160);
    auto* problemsLayout = new QVBoxLayout(problemsPanel);
    problemsLayout->setContentsMargins(0, 0, 0, 0);
    problemsLayout->addWidget(problemsLabel);
    problemsLayout->addWidget(badRowsTable);
    problemsPanel->hide();

    countLabel = caption("lblLedgerCount", QString());
    personButton = pagekit::Button(this, "btnPersonYear", QStringLiteral("个人全年…"));
    personButton->setToolTip(QStringLiteral("所选人员本年度各月的预扣明细"));
    exportButton = pagekit::Button(this, "btnExportLedger", QStringLiteral("导出…"));
    exportButton->setToolTip(QStringLiteral("将本月全部人员导出为 CSV、XLSX 或 JSON"));
    for (QPushButton* b : {openButton, newButton, importMonthButton, importOpeningButton, addCompanyButton,
                           rulesButton, personButton, exportButton})
        b->setMinimumSize(91, 26);
    cancelButton->setMinimumSize(64, 26);
    connect(personButton, &QPushButton::clicked, this, [this] {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            showPersonYear(rows.front().row());
    });
    connect(exportButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { exportChosen(); }); });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PayrollLedgerWindow::enableControls);
    payslips = new LedgerPayslips(this, book);
    connect(payslips, &LedgerPayslips::done, this, &PayrollLedgerWindow::setStatus);
    connect(payslips->moneyOut(), &LedgerMoneyOut::refused, this, &PayrollLedgerWindow::showProblems);

    auto* ledgerRow = new QHBoxLayout;
    ledgerRow->addWidget(ledgerLabel);
    ledgerRow->addWidget(ledgerPathEdit, 1);
    ledgerRow->addWidget(companyLabel);
    ledgerRow->addWidget(companyBox);
    ledgerRow->addWidget(openButton);
    ledgerRow->addWidget(newButton);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(monthLabel);
    monthRow->addWidget(monthBox);
    monthRow->addWidget(importMonthButton);
    monthRow->addWidget(importOpeningButton);
    monthRow->addWidget(addCompanyButton);
    monthRow->addWidget(rulesButton);
    addRunControls(monthRow);
    monthRow->addStretch(1);
    monthRow->addWidget(findLabel);
    monthRow->addWidget(findEdit);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(statusLabel, 1);
    statusRow->addWidget(progressBar);
    statusRow->addWidget(cancelButton);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(countLabel, 1);
    bottomRow->addWidget(reconcileButton);
    payslips->addButtons(bottomRow);
    bottomRow->addWidget(personButton);
    bottomRow->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(ledgerRow);
    layout->addLayout(monthRow);
    layout->addLayout(statusRow);
    layout->addWidget(table, 1);
    layout->setSpacing(6);
    layout->addWidget(totalTable);
    layout->addWidget(sectionsPanel);
    layout->addWidget(problemsPanel);
    layout->addLayout(bottomRow);

    openLedger(startingLedger.isEmpty() ? LedgerFileName(ledger::Ledger::DefaultPath()) : startingLedger,
               false);

    // Wide enough for every column where the screen allows, so that the month's tax, the last
    // column, is in sight without scrolling.
    int wanted = table->horizontalHeader()->length() + 2 * table->frameWidth() +
        table->verticalScrollBar()->sizeHint().width() + 16 + 2;
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        wanted = std::min(wanted, screen->availableGeometry().width() - 40);
    resize(std::max(wanted, 1000), 640);
}

// An import still running is cancelled and waited for as its object goes with the window.
PayrollLedgerWindow::~PayrollLedgerWindow() = default;

void PayrollLedgerWindow::setStatus(const QString& text)
{
    statusLabel->setText(text);
    statusLabel->setVisible(!text.isEmpty());
}

std::optional<ledger::YearMonth> PayrollLedgerWindow::shownMonth() const
{
    if (monthBox->currentIndex() < 0)
        return std::nullopt;
    return ledger::ParseYearMonth(monthBox->currentText().toStdString());
}

void PayrollLedgerWindow::showMonths(std::optional<ledger::YearMonth> select)
{
    std::vector<ledger::YearMonth> months;
    if (book) {
        try {
            months = book->Months();
        } catch (const std::exception& e) {
            pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        }
    }
    {
        const QSignalBlocker quiet(monthBox);
        monthBox->clear();
        for (const ledger::YearMonth m : months)
            monthBox->addItem(MonthText(m));
        // The newest, unless another is asked for.
        const int asked = select ? monthBox->findText(MonthText(*select)) : -1;
        monthBox->setCurrentIndex(asked >= 0 ? asked : monthBox->count() - 1);
    }
    if (book && months.empty() && statusLabel->isHidden())
        setStatus(QStringLiteral("账本中还没有月份：导入一个月的工资表开始。"));
    showReport();
}

const ledger::MonthReport* PayrollLedgerWindow::report() const { return reportModel->report(); }

void PayrollLedgerWindow::showReport()
{
    std::shared_ptr<const ledger::MonthReport> shown;
    std::shared_ptr<const payrun::RunMonth> run; // when the month came from a wage list
    if (const std::optional<ledger::YearMonth> month = shownMonth(); month && book) {
        try {
            shown = std::make_shared<const ledger::MonthReport>(book->Report(*month));
            if (std::optional<ledger::StoredRun> stored = book->ReadStoredRun(*month))
                run = std::make_shared<const payrun::RunMonth>(
                    payrun::ReadRun(*book, std::move(*stored), *shown));
        } catch (const std::exception& e) {
            pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        }
    }
    reportModel->setReport(shown, run);
    totalModel->setReport(shown, run);
    sectionsPanel->setReport(shown.get());
    // A month of a bonus or labour payments alone: no wages' table to look at.
    const bool wages = !shown || !shown->people.empty() || sectionsPanel->isHidden();
    table->setVisible(wages);
    totalTable->setVisible(wages);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(sectionsPanel, wages ? 0 : 1);
    fitColumns();
    showCount();
    enableControls();
}

void PayrollLedgerWindow::fitColumns()
{
    // Each column as wide as its heading's longer line or its widest figure. Every amount is
    // positive, so the 合计 line holds the widest of a money column; texts are measured on the
    // first rows only, which is enough for names and numbers of one kind.
    QHeaderView* header = table->horizontalHeader();
    const QFontMetrics cells(table->font());
    const QFontMetrics bold(totalTable->font());
    const int columns = reportModel->columnCount();
    const int sampled = std::min(reportModel->rowCount(), 2000);
    for (int c = 0; c < columns; ++c) {
        int width = 0;
        for (const QString& line :
             reportModel->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n')))
            width = std::max(width, header->fontMetrics().horizontalAdvance(line) + 12);
        if (report()) {
            width = std::max(width, bold.horizontalAdvance(totalModel->index(0, c).data().toString()));
            for (int r = 0; r < sampled; ++r)
                width = std::max(width, cells.horizontalAdvance(reportModel->index(r, c).data().toString()));
        }
        table->setColumnWidth(c, width + 10); // the cell's margins
    }
}

void PayrollLedgerWindow::showCount()
{
    if (!report()) {
        countLabel->clear();
        return;
    }
    const int all = reportModel->rowCount();
    const int shown = findModel->rowCount();
    if (all == 0) { // a month of a bonus or labour payments alone: their sections count them
        countLabel->setText(QStringLiteral("%1：没有工资薪金").arg(MonthText(report()->month)));
        return;
    }
    countLabel->setText(shown == all ? QStringLiteral("%1：共 %2 人").arg(MonthText(report()->month)).arg(all)
                                     : QStringLiteral("%1：找到 %2 人（共 %3 人）")
                                           .arg(MonthText(report()->month))
                                           .arg(shown)
                                           .arg(all));
}

void PayrollLedgerWindow::enableControls()
{
    const bool idle = import == nullptr;
    for (QWidget* w :
         std::initializer_list<QWidget*>{openButton, newButton, importMonthButton, importOpeningButton})
        w->setEnabled(idle);
    monthBox->setEnabled(idle && monthBox->count() > 0);
    companyBox->setEnabled(idle);
    // An employer can be added to a ledger not made yet (which it then makes), not to one that
    // cannot be used.
    addCompanyButton->setEnabled(idle &&
                                 (book || (!IsDatabaseUri(ledgerPath) && !QFileInfo::exists(ledgerPath))));
    rulesButton->setEnabled(idle && book.has_value());
    importRunButton->setEnabled(idle);
    payItemsButton->setEnabled(idle && book.has_value());
    reconcileButton->setEnabled(idle && report() != nullptr);
    exportButton->setEnabled(report() != nullptr);
    payslips->showMonth(report() ? std::optional(report()->month) : std::nullopt, idle);
    personButton->setEnabled(idle && report() && table->selectionModel()->hasSelection());
}

void PayrollLedgerWindow::showPersonYear(int tableRow)
{
    if (!report() || !book || import || tableRow < 0 || tableRow >= findModel->rowCount())
        return;
    const int row = findModel->mapToSource(findModel->index(tableRow, 0)).row();
    const ledger::ReportRow& person = reportModel->row(row);
    std::optional<iit::WithholdingYear> year;
    try {
        year = book->PersonYear(report()->month.year, person.idNumber);
    } catch (const std::exception& e) {
        pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        return;
    }
    if (!year)
        return;
    personYear = std::move(*year);
    if (!detail) {
        detail = new WithholdingDetailWindow(this);
        if (skin)
            skin->SkinForm(detail);
        connect(detail, &WithholdingDetailWindow::copyRequested, this, [this] {
            pagekit::CopyToClipboard(QString::fromStdString(iit::WithholdingTableTsv(personYear)));
            pagekit::TellCopied(detail);
        });
        connect(detail, &WithholdingDetailWindow::saveRequested, this, [this] {
            const QString fileName =
                pagekit::AskCsvFileName(detail, detail->windowTitle() + QStringLiteral(".csv"));
            QString error;
            if (!fileName.isEmpty() &&
                !pagekit::WriteWholeFile(fileName, iit::WithholdingTableCsv(personYear), error))
                pagekit::ShowError(detail, error);
        });
    }
    detail->setWindowTitle(
        QStringLiteral("个税预扣明细 %1 %2年").arg(pagekit::Text(person.name)).arg(report()->month.year));
    detail->ShowYear(personYear);
    detail->show();
    detail->raise();
    detail->activateWindow();
}
