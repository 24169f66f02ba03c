#pragma once
// The payroll ledger window's tables: a month's report as a model (the people, or its 合计 line),
// the proxy that sorts it by its figures and finds people by 姓名 or 证件号码, and the bad rows of
// a refused sheet. Made for 100,000 people: cells are made when a view asks for them. A month that
// came from a payroll run shows the run's columns (items, gross, bases, the employee's shares,
// tax, net, the employer's cost) in place of the withholding's.
#include "ledger/Ledger.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QSortFilterProxyModel>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace payrun { // (moc does not read the C++20 headers the run's own header includes)
struct RunMonth;
}

class LedgerReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Part { kPeople, kTotal };
    LedgerReportModel(Part part, QObject* parent);

    // The report to show; null shows nothing. With `run` (the same month's), its columns.
    void setReport(std::shared_ptr<const ledger::MonthReport> report,
                   std::shared_ptr<const payrun::RunMonth> run = nullptr);
    const ledger::MonthReport* report() const { return report_.get(); }
    bool showsRun() const { return run_ != nullptr; }
    // A column of names and numbers (sorted as text), else of amounts.
    bool isTextColumn(int column) const;
    std::string cellText(int row, int column) const; // a text column's
    std::int64_t cellValue(int row, int column) const; // an amount column's
    // Counts the reports shown, so that what is worked out from one is not taken for another's.
    int generation() const { return generation_; }
    // The report's person on a row (showing a run, the person of the run's row).
    const ledger::ReportRow& row(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct RunView;
    Part part_;
    std::shared_ptr<const ledger::MonthReport> report_;
    std::shared_ptr<const RunView> run_;
    int generation_ = 0;
};

// Sorts by any column (money by its amount, names in pinyin order) and keeps the people whose
// 姓名 or 证件号码 holds the find text, ignoring the case of Latin letters (an X that ends a number).
class LedgerFindModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit LedgerFindModel(LedgerReportModel* source);

    void setFindText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const std::vector<QCollatorSortKey>& sortKeys(int column) const;

    LedgerReportModel* source_;
    std::string find_; // UTF-8, Latin letters in lower case
    QCollator collator_;
    // A text column's collation keys, made the first time it is sorted by, for the report of that
    // generation.
    mutable std::map<int, std::vector<QCollatorSortKey>> sortKeys_;
    mutable int sortKeysGeneration_ = -1;
};

// 行, 列, 原因 for each bad row of a refused sheet.
class BadRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BadRowsModel(QObject* parent);

    void setRows(std::vector<ledger::BadRow> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ledger::BadRow> FRows;
};
