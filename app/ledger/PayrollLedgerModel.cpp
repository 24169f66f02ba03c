#include "app/ledger/PayrollLedgerModel.h"

#include "app/pages/PageKit.h"
#include "formats/RunReport.h"

#include <QLocale>

#include <algorithm>
#include <unordered_map>

namespace {

const ledger::ReportColumn& ColumnAt(int column)
{
    return ledger::ReportColumns()[static_cast<std::size_t>(column)];
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// UTF-8 holds no character's bytes inside another's, so a byte search finds whole characters.
bool ContainsFolded(const std::string& text, const std::string& lowerNeedle)
{
    return std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                       [](char a, char b) { return LowerAscii(a) == b; }) != text.end();
}

// A long heading in two lines, so that a column is about as wide as its figures: after its first
// two characters (累计, 本期), or in the middle when the rest would still be long (累计已预扣 预缴税额).
QString TwoLineHeading(std::string_view heading)
{
    QString text = QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size()));
    if (text.size() > 5)
        text.insert(text.size() - 2 <= 6 ? 2 : (text.size() + 1) / 2, QLatin1Char('\n'));
    return text;
}

} // namespace

// A run's month as the table shows it: the report's columns but the employer's shares (the
// employer's cost sums them), and for each of its rows the report's row of the same person.
struct LedgerReportModel::RunView {
    std::shared_ptr<const payrun::RunMonth> run;
    std::vector<payrun::RunColumn> columns;
    std::vector<std::size_t> reportRows;

    const payrun::RunPerson& person(int row, Part part) const
    {
        return part == Part::kTotal ? run->total : run->people[static_cast<std::size_t>(row)];
    }
};

LedgerReportModel::LedgerReportModel(Part part, QObject* parent) : QAbstractTableModel(parent), part_(part) {}

void LedgerReportModel::setReport(std::shared_ptr<const ledger::MonthReport> report,
                                  std::shared_ptr<const payrun::RunMonth> run)
{
    beginResetModel();
    report_ = std::move(report);
    run_.reset();
    if (run && report_) {
        auto view = std::make_shared<RunView>();
        for (payrun::RunColumn& c : payrun::RunColumns(*run))
            if (!c.employerShare)
                view->columns.push_back(std::move(c));
        // 部门 after the person's columns, where the wage list gave anyone one.
        if (std::any_of(run->people.begin(), run->people.end(),
                        [](const payrun::RunPerson& p) { return !p.department.empty(); })) {
            auto at = std::find_if(view->columns.begin(), view->columns.end(),
                                   [](const payrun::RunColumn& c) { return c.heading == "证件号码"; });
            view->columns.insert(at == view->columns.end() ? at : at + 1,
                                 {"部门", [](const payrun::RunPerson& p) { return p.department; }, nullptr});
        }
        // A person stands once in a month's sheet; found by 证件号码 all the same, so that the
        // person's year is never another's.
        std::unordered_map<std::string, std::size_t> byId;
        for (std::size_t i = 0; i < report_->people.size(); ++i)
            byId.emplace(report_->people[i].idNumber, i);
        for (const payrun::RunPerson& p : run->people) {
            const auto found = byId.find(p.idNumber);
            view->reportRows.push_back(found != byId.end() ? found->second : 0);
        }
        if (report_->people.size() == run->people.size()) {
            view->run = std::move(run);
            run_ = std::move(view);
        }
    }
    ++generation_;
    endResetModel();
}

const ledger::ReportRow& LedgerReportModel::row(int index) const
{
    if (part_ == Part::kTotal)
        return report_->total;
    const auto at = static_cast<std::size_t>(index);
    return report_->people[run_ ? run_->reportRows[at] : at];
}

int LedgerReportModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !report_)
        return 0;
    return part_ == Part::kTotal ? 1 : static_cast<int>(report_->people.size());
}

int LedgerReportModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(run_ ? run_->columns.size() : ledger::ReportColumns().size());
}

bool LedgerReportModel::isTextColumn(int column) const
{
    return run_ ? run_->columns[static_cast<std::size_t>(column)].text != nullptr : ColumnAt(column).IsText();
}

std::string LedgerReportModel::cellText(int row, int column) const
{
    if (run_)
        return run_->columns[static_cast<std::size_t>(column)].text(run_->person(row, part_));
    return this->row(row).*ColumnAt(column).text;
}

std::int64_t LedgerReportModel::cellValue(int row, int column) const
{
    if (run_)
        return run_->columns[static_cast<std::size_t>(column)].money(run_->person(row, part_));
    return ColumnAt(column).figure->value(this->row(row));
}

QVariant LedgerReportModel::data(const QModelIndex& index, int role) const
{
    if (!report_ || !index.isValid())
        return {};
    if (run_) {
        const bool text = isTextColumn(index.column());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return text ? pagekit::Text(cellText(index.row(), index.column()))
                        : pagekit::MoneyText(cellValue(index.row(), index.column()));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(text ? Qt::AlignLeft | Qt::AlignVCenter
                                            : Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    const ledger::ReportColumn& column = ColumnAt(index.column());
    const ledger::ReportRow& r = row(index.row());
    const bool total = part_ == Part::kTotal;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return pagekit::Text(ledger::ReportCellText(column, r, total, true));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.IsText() ? Qt::AlignLeft | Qt::AlignVCenter
                                                   : Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant LedgerReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return TwoLineHeading(run_
                                  ? std::string_view(run_->columns[static_cast<std::size_t>(section)].heading)
                                  : ColumnAt(section).heading);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

LedgerFindModel::LedgerFindModel(LedgerReportModel* source)
    : QSortFilterProxyModel(source), source_(source), collator_(QLocale(QLocale::Chinese, QLocale::China))
{
    setSourceModel(source);
    collator_.setNumericMode(true);
}

void LedgerFindModel::setFindText(const QString& text)
{
    std::string find = text.trimmed().toStdString();
    std::transform(find.begin(), find.end(), find.begin(), LowerAscii);
    if (find == find_)
        return;
    find_ = std::move(find);
    invalidateFilter();
}

bool LedgerFindModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (find_.empty())
        return true;
    const ledger::ReportRow& r = source_->row(sourceRow);
    return ContainsFolded(r.name, find_) || ContainsFolded(r.idNumber, find_);
}

const std::vector<QCollatorSortKey>& LedgerFindModel::sortKeys(int column) const
{
    // The proxy sorts a new report as soon as its source is reset, so the keys go by the
    // report's generation rather than by a signal that may come after the sorting.
    if (sortKeysGeneration_ != source_->generation()) {
        sortKeys_.clear();
        sortKeysGeneration_ = source_->generation();
    }
    auto found = sortKeys_.find(column);
    if (found != sortKeys_.end())
        return found->second;
    std::vector<QCollatorSortKey> keys;
    const int rows = source_->rowCount();
    keys.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        keys.push_back(collator_.sortKey(pagekit::Text(source_->cellText(r, column))));
    return sortKeys_.emplace(column, std::move(keys)).first->second;
}

bool LedgerFindModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (!source_->isTextColumn(left.column()))
        return source_->cellValue(left.row(), left.column()) <
            source_->cellValue(right.row(), right.column());
    // Collation keys once per row rather than a collation per comparison, for 100,000 rows.
    const std::vector<QCollatorSortKey>& keys = sortKeys(left.column());
    return keys[static_cast<std::size_t>(left.row())].compare(keys[static_cast<std::size_t>(right.row())]) <
        0;
}

BadRowsModel::BadRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void BadRowsModel::setRows(std::vector<ledger::BadRow> rows)
{
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

int BadRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int BadRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant BadRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const ledger::BadRow& bad = FRows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return bad.row;
        case 1:
            return pagekit::Text(bad.column);
        default:
            return pagekit::Text(bad.reason);
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant BadRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3) {
        static const char* const kHeadings[] = {"行", "列", "原因"};
        return QString::fromUtf8(kHeadings[section]);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
