// The window keeps its own connection to the ledger for the months, the reports and a person's
// year; an import runs on a worker thread with a connection of its own (PayrollLedgerImport.h).
// While it runs, the window reads nothing from the ledger: the month box and a person's year wait.
#include "app/pages/PayrollLedgerWindow.h"

#include "app/pages/PageKit.h"
#include "app/pages/PayrollLedgerModel.h"
#include "app/pages/WithholdingDetail.h"
#include "platform/Dialogs.h"
#include "platform/Skin.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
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

namespace {

// A file in the home folder as ~/..., as a clerk knows it.
QString ShownPath(const QString& path)
{
    // The test asks for the home folder followed by a slash, so a sibling such as /home/annex is
    // not taken for something inside /home/ann. With home /home/ann, /home/ann/pay.sqlite loses
    // its first 9 characters and becomes ~/pay.sqlite.
    const QString home = QDir::homePath();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!home.isEmpty() && home != QLatin1String("/") && absolute.startsWith(home + QLatin1Char('/')))
        return QDir::toNativeSeparators(QStringLiteral("~") + absolute.mid(home.size()));
    return QDir::toNativeSeparators(absolute);
}

// The month box holds this text, showMonths() finds an entry by it, and shownMonth() parses it
// back. Its form must therefore stay one that ledger::ParseYearMonth accepts.
QString MonthText(ledger::YearMonth month) { return QString::fromStdString(ledger::YearMonthText(month)); }

// December rolls over into the next year: {2024, 12} gives {2025, 1}, while {2024, 5} gives {2024,
// 6}.
ledger::YearMonth NextMonth(ledger::YearMonth m)
{
    return m.month == 12 ? ledger::YearMonth{m.year + 1, 1} : ledger::YearMonth{m.year, m.month + 1};
}

} // namespace

QString PayrollLedgerWindow::StartingLedgerPath()
{
    const QStringList args = QCoreApplication::arguments();
    // Argument 0 is the program itself, so the search starts at 1; the first match wins.
    for (qsizetype i = 1; i < args.size(); ++i) {
        // A --ledger that ends the command line has no file after it. It fails this test and the
        // one below, and the default path is used.
        if (args[i] == QLatin1String("--ledger") && i + 1 < args.size())
            return args[i + 1];
        // 9 is the length of "--ledger=", so --ledger=a.sqlite gives a.sqlite.
        if (args[i].startsWith(QLatin1String("--ledger=")))
            return args[i].mid(9);
    }
    return LedgerFileName(ledger::Ledger::DefaultPath());
}

// Builds the widgets first, then the models, then the connections that need both, and opens the
// starting ledger near the end. Opening fills the month box, the tables, the count and the button
// states, so each of those has to exist by then.
PayrollLedgerWindow::PayrollLedgerWindow(QWidget* owner, platform::TSkinData* skin)
    : QWidget(owner, Qt::Window), skin(skin)
{
    pagekit::NameWindow(this, "frmPayrollLedger", QStringLiteral("工资薪金台账"), owner);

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

    QLabel* monthLabel = caption("lblLedgerMonth", QStringLiteral("月份"));
    monthBox = new QComboBox(this);
    monthBox->setObjectName(QStringLiteral("cbLedgerMonth"));
    platform::SetSkinClass(monthBox, "TComboBox");
    monthBox->setMinimumWidth(100);
    pagekit::NameByCaption(monthBox, monthLabel);
    // This serves a month picked by the user. showMonths() blocks the signal while it refills the
    // box and calls showReport() itself. The index the signal carries is dropped, as showReport()
    // reads the box.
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
    // Cancelling is a request: `import` stays set, and the controls stay locked, until
    // importDone() runs.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (import)
            import->cancel();
    });
    // The window polls the job's row counts ten times a second instead of being told of each row.
    // startImport() starts the timer and importDone() stops it.
    progressTimer = new QTimer(this);
    progressTimer->setInterval(100);
    connect(progressTimer, &QTimer::timeout, this, &PayrollLedgerWindow::showProgress);

    // Two models present the same report, one its people and one its total; showReport() gives
    // both the same object. The table sees the people through findModel, so a row number from the
    // table is a findModel row and must be mapped before it is used on reportModel.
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
    // Enabling sorting sorts at once by the column the indicator names. With the indicator at -1
    // beforehand no column is sorted, so these two lines must keep their order.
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
    // One row plus the frame above and below, so the view shows its single line and nothing else:
    // a row of 22 with a frame of 1 gives 24.
    totalTable->setFixedHeight(totalTable->verticalHeader()->defaultSectionSize() +
                               2 * totalTable->frameWidth());
    QFont bold = font();
    bold.setBold(true);
    totalTable->setFont(bold);
    // This view has no scroll bar of its own in sight, so it follows the one of the table above.
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, totalTable->horizontalScrollBar(),
            &QScrollBar::setValue);
    // Widths set by code pass through here as well as those dragged by the user, which is why
    // fitColumns() sets the table's columns and leaves these alone.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { totalTable->setColumnWidth(column, width); });

    problemsPanel = new QWidget(this);
    problemsPanel->setObjectName(QStringLiteral("pnlImportProblems"));
    problemsLabel = new QLabel(problemsPanel);
    problemsLabel->setObjectName(QStringLiteral("lblImportProblems"));
    problemsLabel->setWordWrap(true);
    problemsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problemsLabel->setStyleSheet(QStringLiteral("color: #C0392B;"));
    badRowsModel = new BadRowsModel(this);
    badRowsTable = makeTable("grdBadRows", QStringLiteral("有误的行"));
    // makeTable() gives each view the window as its parent; this one moves into the panel so that
    // it hides and shows with it.
    badRowsTable->setParent(problemsPanel);
    badRowsTable->setModel(badRowsModel);
    badRowsTable->setMaximumHeight(160);
    badRowsTable->horizontalHeader()->setStretchLastSection(true);
    // A header has sections to size only once the model is set, so the widths come after
    // setModel().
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
    for (QPushButton* b :
         {openButton, newButton, importMonthButton, importOpeningButton, personButton, exportButton})
        b->setMinimumSize(91, 26);
    cancelButton->setMinimumSize(64, 26);
    connect(personButton, &QPushButton::clicked, this, [this] {
        // The table allows a single selected row, so the first entry is the selection; its row is
        // a findModel row, as showPersonYear() expects.
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            showPersonYear(rows.front().row());
    });
    connect(exportButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { exportChosen(); }); });
    // setModel() gives the view a new selection model, so this connection has to be made after it.
    // Setting another model on the table later would leave the person button without updates.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PayrollLedgerWindow::enableControls);

    auto* ledgerRow = new QHBoxLayout;
    ledgerRow->addWidget(ledgerLabel);
    ledgerRow->addWidget(ledgerPathEdit, 1);
    ledgerRow->addWidget(openButton);
    ledgerRow->addWidget(newButton);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(monthLabel);
    monthRow->addWidget(monthBox);
    monthRow->addWidget(importMonthButton);
    monthRow->addWidget(importOpeningButton);
    monthRow->addStretch(1);
    monthRow->addWidget(findLabel);
    monthRow->addWidget(findEdit);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(statusLabel, 1);
    statusRow->addWidget(progressBar);
    statusRow->addWidget(cancelButton);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(countLabel, 1);
    bottomRow->addWidget(personButton);
    bottomRow->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(ledgerRow);
    layout->addLayout(monthRow);
    layout->addLayout(statusRow);
    // The table takes the spare height; the total line below it has a fixed height and stays right
    // under it.
    layout->addWidget(table, 1);
    layout->setSpacing(6);
    layout->addWidget(totalTable);
    layout->addWidget(problemsPanel);
    layout->addLayout(bottomRow);

    // With `create` false a missing file is merely named in the window, and no file is made just
    // by opening it.
    openLedger(StartingLedgerPath(), false);

    // Wide enough for every column where the screen allows, so that the month's tax, the last
    // column, is in sight without scrolling.
    int wanted = table->horizontalHeader()->length() + 2 * table->frameWidth() +
        table->verticalScrollBar()->sizeHint().width() + 16 + 2;
    // The screen of the owner counts, as the window opens from there. A wish of 1500 on a screen
    // 1280 wide becomes 1240; the 1000 below is the least width in any case.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        wanted = std::min(wanted, screen->availableGeometry().width() - 40);
    resize(std::max(wanted, 1000), 640);
}

// An import still running is cancelled and waited for as its object goes with the window.
PayrollLedgerWindow::~PayrollLedgerWindow() = default;

void PayrollLedgerWindow::closeEvent(QCloseEvent* event)
{
    if (import) {
        const auto answer =
            platform::MessageBox(this, QStringLiteral("正在导入。要取消导入并关闭窗口吗？"), windowTitle(),
                                 platform::MsgIcon::Question, platform::MsgButtons::YesNo);
        if (answer != platform::MsgResult::Yes) {
            // An ignored close event keeps the window open, and the import goes on.
            event->ignore();
            return;
        }
        // The ledger stays as it was; importDone() follows as the worker stops.
        import->cancel();
    }
    QWidget::closeEvent(event);
}

bool PayrollLedgerWindow::openLedger(const QString& path, bool create,
                                     std::optional<ledger::YearMonth> select)
{
    // The running job was given ledgerPath, and importDone() opens that path if there was no book
    // before. Changing ledgers in between would mix the two.
    if (import)
        return false;
    // The new ledger is opened into a local first. `book` and ledgerPath change only after that
    // has succeeded or the file is found missing, so a failure leaves the ledger in use as it was.
    std::optional<ledger::Ledger> opened;
    // A missing file without `create` is no error: `opened` stays empty, the path is remembered,
    // and the window shows no months until an import has made the file.
    if (create || QFileInfo::exists(path)) {
        try {
            opened.emplace(ledger::Ledger::Open(LedgerFilePath(path)));
        } catch (const std::exception& e) {
            pagekit::ShowError(this, QStringLiteral("无法使用这个账本：\n") + pagekit::Text(e.what()));
            // A path already set means the window keeps what it shows, status line included. Only
            // the first opening goes on from here without a book.
            if (!ledgerPath.isEmpty())
                return false;
            // The first ledger the window opens: it stays named, unusable, so another can be chosen.
        }
    }
    ledgerPath = path;
    book = std::move(opened);
    ledgerPathEdit->setText(ShownPath(path));
    ledgerPathEdit->setToolTip(QDir::toNativeSeparators(path));
    ledgerPathEdit->setCursorPosition(0);
    problemsPanel->hide();
    // An empty status also hides the label, which lets showMonths() put its own hint there if the
    // ledger has no months. The two messages below must therefore be set before showMonths() runs.
    if (book)
        setStatus({});
    else if (QFileInfo::exists(path))
        setStatus(QStringLiteral("这个账本无法使用，请打开或新建另一个。"));
    else
        setStatus(QStringLiteral("账本文件尚未建立，导入第一个月时建立。"));
    showMonths(select);
    // False covers a file not made yet as well as one that failed to open; only the failure has
    // shown an error box.
    return book.has_value();
}

void PayrollLedgerWindow::chooseLedger(bool create)
{
    QFileDialog dialog(this, create ? QStringLiteral("新建账本") : QStringLiteral("打开账本"));
    dialog.setNameFilters({QStringLiteral("账本 (*.sqlite)"), QStringLiteral("所有文件 (*)")});
    // The dialog starts in the folder of the current ledger.
    dialog.setDirectory(QFileInfo(ledgerPath).absolutePath());
    if (create) {
        // An existing file is opened, never overwritten, so there is nothing to confirm.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // A name typed without a suffix gets this one: acme becomes acme.sqlite.
        dialog.setDefaultSuffix(QStringLiteral("sqlite"));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    openLedger(dialog.selectedFiles().front(), create);
}

void PayrollLedgerWindow::chooseImport(ImportKind kind)
{
    const bool month = kind == ImportKind::kMonth;
    QFileDialog dialog(this, month ? QStringLiteral("选择工资表") : QStringLiteral("选择期初数文件"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("工资表 (*.csv *.xlsx)"), QStringLiteral("所有文件 (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString sheet = dialog.selectedFiles().front();
    // The month the file's name gives, or the one after the ledger's newest, or this month.
    ledger::YearMonth proposed{QDate::currentDate().year(), QDate::currentDate().month()};
    // The name of the file wins for both kinds of import. Without a month in it, a pay sheet for a
    // ledger ending at 2024-12 is offered 2025-01; opening figures, or a ledger with no months,
    // keep today's month. It is a proposal, and the answer to AskImportMonth() decides.
    if (const auto named = MonthInFileName(sheet))
        proposed = *named;
    else if (const std::vector<ledger::YearMonth> months =
                 book ? book->Months() : std::vector<ledger::YearMonth>{};
             !months.empty() && month)
        proposed = NextMonth(months.back());
    if (const std::optional<ledger::YearMonth> chosen = AskImportMonth(this, skin, kind, sheet, proposed))
        startImport(kind, *chosen, sheet);
}

bool PayrollLedgerWindow::startImport(ImportKind kind, ledger::YearMonth month, const QString& sheet,
                                      bool replace)
{
    // One import at a time: `import` is both the pointer to the job and the mark that the window
    // is busy.
    if (import)
        return false;
    import = new LedgerImport({kind, month, ledgerPath, sheet, replace}, this);
    connect(import, &LedgerImport::finished, this, &PayrollLedgerWindow::importDone);
    problemsPanel->hide();
    // Both texts go into one arg() call, so a file name that itself contains %2 is not filled in a
    // second time.
    setStatus(QStringLiteral("正在导入 %1（%2）…").arg(QFileInfo(sheet).fileName(), MonthText(month)));
    progressBar->setRange(0, 0); // busy until the sheet has been read and its rows counted
    progressBar->show();
    cancelButton->show();
    // `import` is set by now, so this locks the ledger, month and import controls until
    // importDone().
    enableControls();
    progressTimer->start();
    return true;
}

void PayrollLedgerWindow::showProgress()
{
    // Zero rows means the sheet is still being read: the bar stays in its busy state, and the
    // division below is never by zero.
    if (!import || import->rows() == 0)
        return;
    const std::size_t rows = import->rows();
    const std::size_t done = std::min(import->rowsDone(), rows);
    // The bar counts in thousandths, so that a sheet of any size fits its int range.
    progressBar->setRange(0, 1000);
    // Multiplying comes before dividing, or the integer division would give 0 until the very end.
    // 2500 of 10000 rows gives 250.
    progressBar->setValue(static_cast<int>(done * 1000 / rows));
    progressBar->setFormat(QStringLiteral("%1 / %2 行").arg(done).arg(rows));
}

void PayrollLedgerWindow::importDone()
{
    // Deleted once this handler is done with it; the window is free for the next import now.
    LedgerImport* job = import;
    // deleteLater() keeps the job alive until control is back in the event loop. The references
    // taken below, to its request and its result, hold until this handler returns and must not be
    // kept longer.
    job->deleteLater();
    import = nullptr;
    progressTimer->stop();
    progressBar->hide();
    cancelButton->hide();

    const LedgerImport::Request& asked = job->request();
    const QString month = MonthText(asked.month);
    const QString sheetName = QFileInfo(asked.sheet).fileName();
    const bool isMonth = asked.kind == ImportKind::kMonth;
    const QString what = isMonth ? month : QStringLiteral("%1 之前的期初数").arg(month);
    // A job ends either with an error text, when the ledger could not be used, or with a result
    // whose status tells how it went. result() is read only when there is no error.
    if (job->error()) {
        setStatus(QStringLiteral("未能导入 %1，账本未改变。").arg(what));
        enableControls();
        pagekit::ShowError(this, QStringLiteral("无法使用这个账本：\n") + pagekit::Text(*job->error()));
        Q_EMIT importFinished();
        return;
    }
    const ledger::ImportResult& r = job->result();
    switch (r.status) {
    case ledger::ImportStatus::kImported: {
        // The worker made the file when there was none; this window reads it from now on.
        const std::optional<ledger::YearMonth> select = isMonth ? std::optional(asked.month) : shownMonth();
        // A month just imported is selected; after opening figures the month shown before stays
        // selected. Either way the report is read again, as an import can change the figures of a
        // month already on screen.
        if (book)
            showMonths(select);
        else
            openLedger(ledgerPath, false, select);
        // This and the warnings come after the reload, because openLedger() resets the status and
        // hides the problems panel.
        setStatus(QStringLiteral("已导入 %1：%2 人。").arg(what).arg(r.people));
        QStringList warnings;
        for (const std::string& w : r.warnings)
            warnings << pagekit::Text(w);
        // Warnings share the panel with refused rows; the empty list hides its table and leaves
        // the text.
        if (!warnings.isEmpty())
            showProblems(QStringLiteral("提示：") + warnings.join(QStringLiteral("；")), {});
        break;
    }
    case ledger::ImportStatus::kRefused: {
        setStatus(QStringLiteral("未导入 %1，账本未改变。").arg(what));
        // Without bad rows the file was refused as a whole and the message says why. With them the
        // text gives their number and the table lists them.
        QString text = r.badRows.empty()
            ? QStringLiteral("文件被拒绝：") + pagekit::Text(r.message)
            : QStringLiteral("%1 有 %2 处错误，整个文件未导入：").arg(sheetName).arg(r.badRows.size());
        showProblems(text, r.badRows);
        break;
    }
    case ledger::ImportStatus::kCancelled:
        setStatus(QStringLiteral("已取消导入 %1，账本未改变。").arg(what));
        break;
    case ledger::ImportStatus::kAlreadyThere: {
        // The running text goes before the question is put, so the window does not claim that an
        // import is still under way.
        setStatus({});
        const QString question = isMonth
            ? QStringLiteral("账本中已有 %1。要用 %2 替换这个月吗？\n其后各月的预扣税额会随之重新计算。")
                  .arg(month, sheetName)
            : QStringLiteral("账本中已有 %1 年的期初数。要用 %2 替换它们吗？")
                  .arg(asked.month.year)
                  .arg(sheetName);
        // `import` is already null, so the controls come back for the time of the question; a
        // replacing import locks them again.
        enableControls();
        if (platform::MessageBox(this, question, windowTitle(), platform::MsgIcon::Question,
                                 platform::MsgButtons::YesNo) == platform::MsgResult::Yes) {
            // The same request goes out again with `replace` set. The job that holds these values
            // still lives, and startImport() accepts because `import` was cleared above.
            startImport(asked.kind, asked.month, asked.sheet, true);
            return; // importFinished() follows the replacing import
        }
        setStatus(QStringLiteral("未导入 %1，账本未改变。").arg(what));
        break;
    }
    }
    enableControls();
    // Sent last, when the status, tables and controls are settled, so a receiver may start the
    // next import at once.
    Q_EMIT importFinished();
}

void PayrollLedgerWindow::setStatus(const QString& text)
{
    statusLabel->setText(text);
    // Hidden stands for "no message", and showMonths() relies on that.
    statusLabel->setVisible(!text.isEmpty());
}

void PayrollLedgerWindow::showProblems(const QString& text, std::vector<ledger::BadRow> badRows)
{
    problemsLabel->setText(text);
    // The list is tested before the next line moves it into the model.
    badRowsTable->setVisible(!badRows.empty());
    badRowsModel->setRows(std::move(badRows));
    problemsPanel->show();
}

std::optional<ledger::YearMonth> PayrollLedgerWindow::shownMonth() const
{
    // An empty box has index -1, which is how "no month" is told apart from the first one.
    if (monthBox->currentIndex() < 0)
        return std::nullopt;
    return ledger::ParseYearMonth(monthBox->currentText().toStdString());
}

void PayrollLedgerWindow::showMonths(std::optional<ledger::YearMonth> select)
{
    std::vector<ledger::YearMonth> months;
    if (book) {
        try {
            // If the reading fails the list stays empty, so the box and the tables are emptied
            // instead of showing months of another ledger.
            months = book->Months();
        } catch (const std::exception& e) {
            pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        }
    }
    {
        // Clearing and refilling change the current index several times, and each change would
        // read a report. With the signals blocked there is one showReport() at the end, and it
        // also runs when the index comes out the same but the figures have changed.
        const QSignalBlocker quiet(monthBox);
        monthBox->clear();
        for (const ledger::YearMonth m : months)
            monthBox->addItem(MonthText(m));
        // The newest, unless another is asked for.
        const int asked = select ? monthBox->findText(MonthText(*select)) : -1;
        // Three months give index 2, the last; an empty box gives -1, no selection.
        monthBox->setCurrentIndex(asked >= 0 ? asked : monthBox->count() - 1);
    }
    // isHidden() asks whether the label itself was hidden. isVisible() would also be false while
    // the window is not on screen yet, as in the constructor, and a message already set would be
    // overwritten.
    if (book && months.empty() && statusLabel->isHidden())
        setStatus(QStringLiteral("账本中还没有月份：导入一个月的工资表开始。"));
    showReport();
}

const ledger::MonthReport* PayrollLedgerWindow::report() const { return reportModel->report(); }

void PayrollLedgerWindow::showReport()
{
    // Stays null with no month, no book or a failed reading; the models then hold no report, and
    // report() tells the rest of the window so.
    std::shared_ptr<const ledger::MonthReport> shown;
    if (const std::optional<ledger::YearMonth> month = shownMonth(); month && book) {
        try {
            shown = std::make_shared<const ledger::MonthReport>(book->Report(*month));
        } catch (const std::exception& e) {
            pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        }
    }
    reportModel->setReport(shown);
    totalModel->setReport(shown);
    // The three calls read the models, so they follow both setReport() calls.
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
    // The whole report is sampled, not the rows found, so a search does not alter the widths. The
    // limit keeps the cost down with 100,000 people.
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
        // With a heading line of 60, a total of 84 and a widest cell of 80, the column takes
        // max(60 + 12, 84, 80) + 10 = 94. The sectionResized connection hands the width on to the
        // total line.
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
    // The filter's rows against the report's: 3 found among 120 shows both numbers, while equal
    // counts show the short form, even with a text in the search field.
    const int shown = findModel->rowCount();
    countLabel->setText(shown == all ? QStringLiteral("%1：共 %2 人").arg(MonthText(report()->month)).arg(all)
                                     : QStringLiteral("%1：找到 %2 人（共 %3 人）")
                                           .arg(MonthText(report()->month))
                                           .arg(shown)
                                           .arg(all));
}

// The one place that sets these states. It has to run after a change of `import`, of the report or
// of the selection.
void PayrollLedgerWindow::enableControls()
{
    const bool idle = import == nullptr;
    for (QWidget* w :
         std::initializer_list<QWidget*>{openButton, newButton, importMonthButton, importOpeningButton})
        w->setEnabled(idle);
    // Picking a month reads the ledger, so the box waits while an import runs.
    monthBox->setEnabled(idle && monthBox->count() > 0);
    // Export stays open during an import, as it writes the report already in memory and does not
    // read the ledger.
    exportButton->setEnabled(report() != nullptr);
    personButton->setEnabled(idle && report() && table->selectionModel()->hasSelection());
}

bool PayrollLedgerWindow::exportReport(const QString& fileName, ledger::ReportFormat format,
                                       QString& error) const
{
    // On failure `error` holds the text to show; on success it is left untouched.
    if (!report()) {
        error = QStringLiteral("没有可导出的月份。");
        return false;
    }
    try {
        // The whole report is written, whatever the search field or the sorting shows in the
        // table.
        ledger::WriteReport(*report(), format, LedgerFilePath(fileName));
        return true;
    } catch (const std::exception& e) {
        error = QStringLiteral("无法保存文件 %1：%2").arg(fileName, pagekit::Text(e.what()));
        return false;
    }
}

void PayrollLedgerWindow::exportChosen()
{
    if (!report())
        return;
    // One list for the filters, the suffixes and the formats, so that a new format is a single
    // line here.
    const struct {
        QString filter;
        QString suffix;
        ledger::ReportFormat format;
    } kinds[] = {
        {QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("csv"), ledger::ReportFormat::kCsv},
        {QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx"), ledger::ReportFormat::kXlsx},
        {QStringLiteral("JSON 文件 (*.json)"), QStringLiteral("json"), ledger::ReportFormat::kJson},
    };
    QFileDialog dialog(this, QStringLiteral("导出"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const auto& k : kinds)
        filters << k.filter;
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(kinds[0].suffix);
    // A change of filter changes the suffix given to a bare name. The lambda refers to locals,
    // which is fine because the connection ends with the dialog in this same function.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        for (const auto& k : kinds)
            if (k.filter == filter)
                dialog.setDefaultSuffix(k.suffix);
    });
    dialog.selectFile(QStringLiteral("工资薪金个税-%1.csv").arg(MonthText(report()->month)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().front();
    // The name's own suffix decides; the chosen filter gave the suffix of a name without one.
    ledger::ReportFormat format = ledger::ReportFormat::kCsv;
    // Lower case lets pay.XLSX match xlsx. A suffix that is not in the list, as in pay.txt,
    // matches nothing and is written as CSV under its own name.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const auto& k : kinds)
        if (k.suffix == suffix || (suffix.isEmpty() && k.filter == dialog.selectedNameFilter()))
            format = k.format;
    QString error;
    if (!exportReport(fileName, format, error))
        pagekit::ShowError(this, error);
    else
        setStatus(QStringLiteral("已导出 %1：%2")
                      .arg(MonthText(report()->month), QDir::toNativeSeparators(fileName)));
}

void PayrollLedgerWindow::showPersonYear(int tableRow)
{
    // A double click comes here without passing the person button, so its conditions are tested
    // again, the running import among them. The row is checked against the rows found, not against
    // the whole report.
    if (!report() || !book || import || tableRow < 0 || tableRow >= findModel->rowCount())
        return;
    // After sorting or searching, row 0 of the table may be row 57 of the report; the mapping
    // gives the latter.
    const int row = findModel->mapToSource(findModel->index(tableRow, 0)).row();
    const ledger::ReportRow& person = reportModel->row(row);
    std::optional<iit::WithholdingYear> year;
    try {
        year = book->PersonYear(report()->month.year, person.idNumber);
    } catch (const std::exception& e) {
        pagekit::ShowError(this, QStringLiteral("无法读取账本：\n") + pagekit::Text(e.what()));
        return;
    }
    // The ledger has no year for this person: nothing opens, and a detail window already open
    // keeps what it shows.
    if (!year)
        return;
    // Kept as a member because the copy and save handlers below are connected once and read it
    // when clicked. They thus act on the person last shown, not on the one the window was made
    // for.
    personYear = std::move(*year);
    if (!detail) {
        // Made once and owned by this window; later calls reuse it with another year and title.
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
            // An empty name writes nothing and shows no error.
            if (!fileName.isEmpty() &&
                !pagekit::WriteWholeFile(fileName, iit::WithholdingTableCsv(personYear), error))
                pagekit::ShowError(detail, error);
        });
    }
    detail->setWindowTitle(
        QStringLiteral("个税预扣明细 %1 %2年").arg(pagekit::Text(person.name)).arg(report()->month.year));
    detail->ShowYear(personYear);
    detail->show();
    // The window may be open already behind others, where show() alone would change nothing to be
    // seen.
    detail->raise();
    detail->activateWindow();
}
