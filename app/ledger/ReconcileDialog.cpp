/*
 * Shows a month's reconciliation as a filtered table and writes the visible rows to a file.
 * ReconcileModel owns the result and works out which headings differ for anyone; each of them gets
 * a pair of columns, ours then theirs, after the fixed ones. ReconcileFilter sits between model
 * and table and hides rows by status, so a row number on screen has to be mapped back before the
 * model is asked about it. The dialog builds both and reads its export through them. Export runs
 * in two steps: exportChosen only signals the chosen name, and the receiver calls exportTo.
 */
#include "app/ledger/ReconcileDialog.h"

#include "app/ledger/LedgerFiles.h"
#include "app/pages/PageKit.h"
#include "core/Money.h"
#include "core/TableText.h"
#include "formats/XlsxSheet.h"
#include "platform/Skin.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The column arithmetic in this code starts from this number, so it has to agree with the cases in
// data() and the headings in headerData(). With two differing headings the table has 4 + 2 * 2 = 8
// columns.
constexpr int kFixedColumns = 4; // 证件号码, 姓名, 所得项目, 状态

// The order in which the counts line names the statuses; the filter box has an order of its own.
constexpr ledger::ReconcileStatus kStatuses[] = {
    ledger::ReconcileStatus::kMatch,
    ledger::ReconcileStatus::kDiffers,
    ledger::ReconcileStatus::kNotFiled,
    ledger::ReconcileStatus::kNotInLedger,
};

const QColor kDifferingBack(0xF8, 0xD3, 0xCF); // a differing cell
const QColor kProblemText(0xC0, 0x39, 0x2B); // a status that needs looking at
const QColor kMatchText(0x1E, 0x84, 0x49);

} // namespace

QString StatusText(ledger::ReconcileStatus status)
{
    switch (status) {
    case ledger::ReconcileStatus::kMatch:
        return QStringLiteral("一致");
    case ledger::ReconcileStatus::kDiffers:
        return QStringLiteral("不一致");
    case ledger::ReconcileStatus::kNotFiled:
        return QStringLiteral("未申报");
    case ledger::ReconcileStatus::kNotInLedger:
        return QStringLiteral("账本中没有");
    }
    // The switch has no default, so a compiler can warn when a new status lacks a text; a value
    // outside the enumerators ends here with an empty one.
    return {};
}

ReconcileModel::ReconcileModel(ledger::Reconciliation result, QObject* parent)
    : QAbstractTableModel(parent), result_(std::move(result))
{
    // 姓名 first, then the money columns in the export's order, as the differences are listed.
    std::vector<std::string_view> order{ledger::kReturnName};
    order.insert(order.end(), ledger::kReturnHeadings.begin(), ledger::kReturnHeadings.end());
    // The outer loop runs over headings and the break leaves the loop over people, so a heading is
    // added once however many people differ in it, and the columns keep the order of the list
    // instead of the order of the rows.
    for (const std::string_view heading : order)
        for (const ledger::ReconciledIncome& p : result_.people)
            if (std::any_of(p.differences.begin(), p.differences.end(),
                            [&](const ledger::Difference& d) { return d.column == heading; })) {
                differing_.emplace_back(heading);
                break;
            }
}

// The row is the model's own, not the filtered one on screen, and it is not checked against the
// size.
const ledger::ReconciledIncome& ReconcileModel::income(int row) const
{
    return result_.people[static_cast<std::size_t>(row)];
}

int ReconcileModel::oursColumn(std::string_view heading) const
{
    const auto found = std::find(differing_.begin(), differing_.end(), heading);
    // Each differing heading takes two columns, so the second one, at index 1, has its ours in
    // column 4 + 2 * 1 = 6 and its theirs in column 7.
    return found == differing_.end() ? -1 : kFixedColumns + 2 * static_cast<int>(found - differing_.begin());
}

const ledger::Difference* ReconcileModel::difference(int row, int column) const
{
    if (column < kFixedColumns)
        return nullptr;
    // Integer division brings both columns of a pair to the same heading: columns 6 and 7 give (6
    // - 4) / 2 = 1 and (7 - 4) / 2 = 1.
    const std::string& heading = differing_[static_cast<std::size_t>((column - kFixedColumns) / 2)];
    for (const ledger::Difference& d : income(row).differences)
        if (d.column == heading)
            return &d;
    // A column exists because somebody differs in it; a person whose two sides agree there has no
    // entry, and the caller gets null.
    return nullptr;
}

bool ReconcileModel::differs(int row, int column) const
{
    // When no name differs, oursColumn returns -1, which difference() treats like a fixed column
    // and answers with null, so the name cell stays unmarked without a separate check.
    if (column == 1) // the name, where the two sides spell it differently
        return difference(row, oursColumn(ledger::kReturnName)) != nullptr;
    return difference(row, column) != nullptr;
}

std::string ReconcileModel::plainText(int row, int column) const
{
    // Fixed columns reuse the table's display text. The others return the stored text untouched,
    // without the money formatting that data() applies, and an empty text where this person does
    // not differ.
    if (column < kFixedColumns)
        return data(index(row, column)).toString().toStdString();
    const ledger::Difference* d = difference(row, column);
    return !d ? std::string() : (column - kFixedColumns) % 2 == 0 ? d->ours : d->theirs;
}

int ReconcileModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent must report none; columnCount keeps to the same
    // rule.
    return parent.isValid() ? 0 : static_cast<int>(result_.people.size());
}

int ReconcileModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFixedColumns + 2 * static_cast<int>(differing_.size());
}

QVariant ReconcileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const ledger::ReconciledIncome& p = income(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (column) {
        case 0:
            return pagekit::Text(p.idNumber);
        case 1:
            return pagekit::Text(p.name);
        case 2:
            return pagekit::Text(p.income);
        case 3:
            return StatusText(p.status);
        default:
            // No difference leaves the cell empty, which means that the two sides agree for this
            // person, not that the amount is zero.
            if (const ledger::Difference* d = difference(index.row(), column)) {
                const std::string& text = (column - kFixedColumns) % 2 == 0 ? d->ours : d->theirs;
                // The text decides the format: what parses as money is shown through MoneyText,
                // and anything else, such as a differently spelled name, is shown as it stands.
                if (const std::optional<iit::Cents> cents = money::ParseMoney(text))
                    return pagekit::MoneyText(*cents);
                return pagekit::Text(text);
            }
            return {};
        }
    case Qt::BackgroundRole:
        if (differs(index.row(), column))
            return QBrush(kDifferingBack);
        return {};
    case Qt::ForegroundRole:
        if (column == 3)
            return QBrush(p.status == ledger::ReconcileStatus::kMatch ? kMatchText : kProblemText);
        return {};
    case Qt::TextAlignmentRole:
        // Money columns are right-aligned so the figures line up; the pair that holds the two
        // spellings of a name stays on the left with the other text.
        if (column >= kFixedColumns &&
            differing_[static_cast<std::size_t>((column - kFixedColumns) / 2)] != ledger::kReturnName)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(column == 3 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ReconcileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings, other roles and sections out of range go to the base class, which also keeps
    // the indexing below within its arrays.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kFixed[] = {"证件号码", "姓名", "所得项目", "状态"};
    if (section < kFixedColumns)
        return QString::fromUtf8(kFixed[section]);
    const std::string& heading = differing_[static_cast<std::size_t>((section - kFixedColumns) / 2)];
    // The line break puts the side under the heading on screen; shownCells takes it out again for
    // files.
    return pagekit::Text(heading) +
        ((section - kFixedColumns) % 2 == 0 ? QStringLiteral("\n（账本）") : QStringLiteral("\n（申报）"));
}

// The model is also the filter's parent, so the two are destroyed together and source_ does not
// outlive what it points to.
ReconcileFilter::ReconcileFilter(ReconcileModel* source) : QSortFilterProxyModel(source), source_(source)
{
    setSourceModel(source);
}

void ReconcileFilter::setStatus(std::optional<ledger::ReconcileStatus> status)
{
    status_ = status;
    // The proxy cannot see that status_ has changed, so without this call the table would keep the
    // old rows.
    invalidateFilter();
}

bool ReconcileFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return !status_ || source_->income(sourceRow).status == *status_;
}

ReconcileDialog::ReconcileDialog(QWidget* owner, ledger::Reconciliation result, const QString& what)
    : QDialog(owner)
{
    pagekit::NameWindow(this, "dlgReconcile", QStringLiteral("核对申报结果"), owner);
    // The counts and the total are copied out first, because the next statement that uses result
    // moves it into the model.
    const std::array<std::size_t, ledger::kReconcileStatusCount> counts = result.counts;
    const std::size_t all = result.people.size();
    model = new ReconcileModel(std::move(result), this);
    filter = new ReconcileFilter(model);

    auto* whatLabel = new QLabel(what, this);
    whatLabel->setObjectName(QStringLiteral("lblReconcileFile"));
    auto* statusLabel = new QLabel(QStringLiteral("状态"), this);
    statusBox = new QComboBox(this);
    statusBox->setObjectName(QStringLiteral("cbReconcileStatus"));
    platform::SetSkinClass(statusBox, "TComboBox");
    // The problems first, as a clerk looks for them; 一致 last.
    statusBox->addItem(QStringLiteral("全部"), -1);
    for (const ledger::ReconcileStatus s :
         {ledger::ReconcileStatus::kDiffers, ledger::ReconcileStatus::kNotFiled,
          ledger::ReconcileStatus::kNotInLedger, ledger::ReconcileStatus::kMatch})
        statusBox->addItem(StatusText(s), static_cast<int>(s));
    pagekit::NameByCaption(statusBox, statusLabel);
    countsLabel = new QLabel(this);
    countsLabel->setObjectName(QStringLiteral("lblReconcileCounts"));
    QStringList parts{QStringLiteral("共 %1 项").arg(all)};
    // The status value is the index into counts. Nine matches and three differences would begin 共
    // 12 项，一致 9，不一致 3, and statuses with a zero count are still listed.
    for (const ledger::ReconcileStatus s : kStatuses)
        parts << QStringLiteral("%1 %2").arg(StatusText(s)).arg(counts[static_cast<std::size_t>(s)]);
    countsLabel->setText(parts.join(QStringLiteral("，")));

    table = new QTableView(this);
    table->setObjectName(QStringLiteral("grdReconcile"));
    table->setAccessibleName(QStringLiteral("核对结果"));
    table->setModel(filter);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Widths are measured from the contents, so this has to follow setModel; at this point the
    // filter is still unset and every row is present. The loop then adds 12 pixels to each column.
    table->resizeColumnsToContents();
    for (int c = 0; c < model->columnCount(); ++c)
        table->setColumnWidth(c, table->columnWidth(c) + 12);

    // Connected after the box is filled, so adding the entries does not set off the filter. The
    // box starts at its first entry, 全部, which agrees with the filter's empty status. The choice
    // is read from the entry's data, so the entries can be reordered freely.
    connect(statusBox, &QComboBox::currentIndexChanged, this, [this] {
        const int status = statusBox->currentData().toInt();
        filter->setStatus(status < 0 ? std::nullopt
                                     : std::optional(static_cast<ledger::ReconcileStatus>(status)));
    });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* exportButton = buttons->addButton(QStringLiteral("导出…"), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("btnReconcileExport"));
    exportButton->setToolTip(QStringLiteral("将表中显示的各行导出为 CSV 或 XLSX"));
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnReconcileClose"));
    connect(exportButton, &QPushButton::clicked, this,
            [this] { pagekit::Guarded(this, [this] { exportChosen(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(statusLabel);
    filterRow->addWidget(statusBox);
    filterRow->addSpacing(12);
    filterRow->addWidget(countsLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(whatLabel);
    layout->addLayout(filterRow);
    layout->addWidget(table, 1);
    layout->addWidget(buttons);
    // The dialog opens wide enough for the columns, within limits: a header of 600 with a frame of
    // 1 asks for 600 + 2 + 40 = 642 and gets 720, while a very wide table stops at 1500 and
    // scrolls.
    const int wanted = table->horizontalHeader()->length() + 2 * table->frameWidth() + 40;
    resize(std::clamp(wanted, 720, 1500), 480);
}

std::vector<std::vector<std::string>> ReconcileDialog::shownCells() const
{
    std::vector<std::vector<std::string>> cells;
    // This reference holds only until the next emplace_back on cells, which may move the rows, so
    // the heading row has to be finished before the first data row is added.
    std::vector<std::string>& header = cells.emplace_back();
    for (int c = 0; c < model->columnCount(); ++c)
        header.push_back(
            model->headerData(c, Qt::Horizontal).toString().remove(QLatin1Char('\n')).toStdString());
    for (int r = 0; r < filter->rowCount(); ++r) {
        std::vector<std::string>& line = cells.emplace_back();
        // The filter's row r is seldom the model's row r once a status is chosen, and plainText
        // expects the model's.
        const int row = filter->mapToSource(filter->index(r, 0)).row();
        for (int c = 0; c < model->columnCount(); ++c)
            line.push_back(model->plainText(row, c));
    }
    return cells;
}

bool ReconcileDialog::exportTo(const QString& fileName, QString& error) const
{
    std::vector<std::vector<std::string>> cells = shownCells();
    try {
        // The suffix alone picks the format, in either case of letters; a name with any other
        // suffix, or none, is written as CSV.
        if (QFileInfo(fileName).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
            ledger::XlsxSheet sheet;
            sheet.sheetName = "核对结果";
            sheet.frozenRows = 1;
            std::vector<ledger::XlsxCell>& headings = sheet.rows.emplace_back();
            for (const std::string& heading : cells.front())
                headings.push_back(ledger::XlsxCell::Text(heading, true));
            for (std::size_t r = 1; r < cells.size(); ++r) {
                std::vector<ledger::XlsxCell>& row = sheet.rows.emplace_back();
                for (std::size_t c = 0; c < cells[r].size(); ++c) {
                    // Only the ours and theirs columns are tried as money. An all-digit 证件号码 in a
                    // fixed column could otherwise be parsed as an amount and lose its form as
                    // text.
                    const std::optional<iit::Cents> cents =
                        c >= kFixedColumns ? money::ParseMoney(cells[r][c]) : std::nullopt;
                    row.push_back(cents ? ledger::XlsxCell::Money(*cents)
                                        : ledger::XlsxCell::Text(cells[r][c]));
                }
            }
            ledger::WriteXlsxSheet(sheet, LedgerFilePath(fileName));
            return true;
        }
        // The heading row goes through this loop too. Money cells are left as they are, and the
        // rest pass through SpreadsheetText before the CSV is put together.
        for (std::vector<std::string>& line : cells)
            for (std::size_t c = 0; c < line.size(); ++c) {
                if (c >= kFixedColumns && money::ParseMoney(line[c]))
                    continue;
                line[c] = SpreadsheetText(line[c]);
            }
        // This writer reports failure by its return value and error, whereas the XLSX branch
        // reports it by throwing; the handler below turns that into the same false with a reason.
        return pagekit::WriteWholeFile(fileName, TableCsv(cells), error);
    } catch (const std::exception& e) {
        error = SaveFailure(fileName, e);
        return false;
    }
}

void ReconcileDialog::exportChosen()
{
    QFileDialog dialog(this, QStringLiteral("导出核对结果"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString csv = QStringLiteral("CSV 文件 (*.csv)");
    const QString xlsx = QStringLiteral("Excel 工作簿 (*.xlsx)");
    dialog.setNameFilters({csv, xlsx});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // The default suffix follows the chosen filter, so a name typed without one gets the suffix
    // from which exportTo will pick the format. The handler refers to locals, which live until
    // exec() has returned.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        dialog.setDefaultSuffix(chosen == xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    });
    dialog.selectFile(QStringLiteral("核对结果.csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Nothing is written here; the receiver may still refuse the target before it calls exportTo.
    Q_EMIT exportRequested(dialog.selectedFiles().front());
}
