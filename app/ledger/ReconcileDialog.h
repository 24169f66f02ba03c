#pragma once
// 核对申报结果…: the tax client's answer for the month checked against the ledger, as a table of
// every person and income (证件号码, 姓名, 所得项目, 状态, then ours and theirs of each column that
// differs anywhere) with the differing cells marked, a filter by status, the count of each status,
// and the rows shown exported as CSV or XLSX.
#include "formats/Reconcile.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSortFilterProxyModel>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QTableView;

class ReconcileModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ReconcileModel(ledger::Reconciliation result, QObject* parent);

    const ledger::ReconciledIncome& income(int row) const;
    // The column of a heading's ours (its theirs is the next); -1 when nothing differs in it.
    int oursColumn(std::string_view heading) const;
    // Whether that cell is one the two sides differ in.
    bool differs(int row, int column) const;
    // A cell as a file has it: money as the ledger writes it, without the table's grouping.
    std::string plainText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const ledger::Difference* difference(int row, int column) const;

    ledger::Reconciliation result_;
    std::vector<std::string> differing_; // the headings anything differs in, in the export's order
};

// The rows of one status, or all.
class ReconcileFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ReconcileFilter(ReconcileModel* source);
    void setStatus(std::optional<ledger::ReconcileStatus> status);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ReconcileModel* source_;
    std::optional<ledger::ReconcileStatus> status_;
};

// 一致, 不一致, 未申报, 账本中没有.
QString StatusText(ledger::ReconcileStatus status);

class ReconcileDialog : public QDialog {
    Q_OBJECT
public:
    // `what`: the export's file name and the month, for the title line.
    ReconcileDialog(QWidget* owner, ledger::Reconciliation result, const QString& what);

    // The rows the filter shows, as text cells: the heading row first.
    std::vector<std::vector<std::string>> shownCells() const;
    // Writes the rows shown, CSV or XLSX by the name's suffix; false with the reason.
    bool exportTo(const QString& fileName, QString& error) const;

Q_SIGNALS:
    // 导出… chose a file: the window checks it is not its ledger's before it calls exportTo.
    void exportRequested(const QString& fileName);

private:
    void exportChosen();

    ReconcileModel* model;
    ReconcileFilter* filter;
    QComboBox* statusBox;
    QLabel* countsLabel;
    QTableView* table;
};
