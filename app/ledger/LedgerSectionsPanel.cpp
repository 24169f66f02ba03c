#include "app/ledger/LedgerSectionsPanel.h"

#include "app/pages/PageKit.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Enough rows in sight for a month's few bonuses or payments; more scroll inside the table.
constexpr int kRowsInSight = 6;

QString SectionText(const ledger::SectionColumn& column, const ledger::SectionValue& value)
{
    if (column.type == ledger::SectionCell::kMoney && !value.empty)
        return pagekit::MoneyText(value.value); // grouped by thousands, as the wages' table
    return pagekit::Text(ledger::SectionCellText(column, value));
}

// A one-off income's section's name in its widgets' names: grdSeverance, grdEarlyRetirement, grdEquity.
QString LumpName(const ledger::ReportSection& section)
{
    for (const ledger::SheetKind kind :
         {ledger::SheetKind::kSeverance, ledger::SheetKind::kEarlyRetirement, ledger::SheetKind::kEquity})
        if (section.title == ledger::LumpKindText(kind))
            return kind == ledger::SheetKind::kSeverance      ? QStringLiteral("Severance")
                : kind == ledger::SheetKind::kEarlyRetirement ? QStringLiteral("EarlyRetirement")
                                                              : QStringLiteral("Equity");
    return QStringLiteral("Section");
}

} // namespace

LedgerSectionsPanel::LedgerSectionsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlLedgerSections"));
    monthTaxLabel = new QLabel(this);
    monthTaxLabel->setObjectName(QStringLiteral("lblMonthTax"));
    monthTaxLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = monthTaxLabel->font();
    bold.setBold(true);
    monthTaxLabel->setFont(bold);
    sectionsLayout = new QVBoxLayout;
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->setSpacing(4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(sectionsLayout);
    layout->addWidget(monthTaxLabel);
    hide();
}

int LedgerSectionsPanel::sectionCount() const { return static_cast<int>(tables.size()); }

QTableWidget* LedgerSectionsPanel::sectionTable(int index) const
{
    return tables.at(static_cast<std::size_t>(index));
}

void LedgerSectionsPanel::setReport(const ledger::MonthReport* report)
{
    for (QWidget* w : shown)
        delete w;
    shown.clear();
    tables.clear();
    const std::vector<ledger::ReportSection> sections =
        report ? ledger::ReportSections(*report) : std::vector<ledger::ReportSection>{};
    if (sections.empty()) {
        hide();
        return;
    }
    const int rowHeight = QFontMetrics(font()).height() + 6;
    QFont bold = font();
    bold.setBold(true);
    for (const ledger::ReportSection& section : sections) {
        const bool bonus = section.title == "全年一次性奖金收入";
        const bool labour = section.title == "劳务报酬所得";
        const int people = static_cast<int>(section.rows.size()) - 1; // less the 合计 row
        auto* title = new QLabel(QStringLiteral("%1（%2 %3）")
                                     .arg(pagekit::Text(section.title))
                                     .arg(people)
                                     .arg(labour ? QStringLiteral("笔") : QStringLiteral("人")),
                                 this);
        const QString name = bonus ? QStringLiteral("Bonus")
            : labour               ? QStringLiteral("Labour")
                                   : LumpName(section);
        title->setObjectName(QStringLiteral("lbl%1Section").arg(name));
        title->setFont(bold);
        auto* table = new QTableWidget(static_cast<int>(section.rows.size()),
                                       static_cast<int>(section.columns.size()), this);
        table->setObjectName(QStringLiteral("grd%1").arg(name));
        table->setAccessibleName(pagekit::Text(section.title));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setWordWrap(false);
        table->verticalHeader()->setVisible(false);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(rowHeight);
        table->horizontalHeader()->setHighlightSections(false);
        QStringList headings;
        for (const ledger::SectionColumn& c : section.columns)
            headings << pagekit::Text(c.heading);
        table->setHorizontalHeaderLabels(headings);
        for (std::size_t r = 0; r < section.rows.size(); ++r) {
            const bool total = r + 1 == section.rows.size();
            for (std::size_t c = 0; c < section.columns.size(); ++c) {
                const ledger::SectionColumn& column = section.columns[c];
                auto* item = new QTableWidgetItem(SectionText(column, section.rows[r][c]));
                item->setTextAlignment(column.type == ledger::SectionCell::kText
                                           ? Qt::AlignLeft | Qt::AlignVCenter
                                           : Qt::AlignRight | Qt::AlignVCenter);
                if (total)
                    item->setFont(bold);
                table->setItem(static_cast<int>(r), static_cast<int>(c), item);
            }
        }
        table->resizeColumnsToContents();
        const int rows = std::min(static_cast<int>(section.rows.size()), kRowsInSight);
        table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rows * rowHeight +
                              2 * table->frameWidth());
        sectionsLayout->addWidget(title);
        sectionsLayout->addWidget(table);
        shown.push_back(title);
        shown.push_back(table);
        tables.push_back(table);
    }
    // The one-off incomes are named only in a month that has them.
    const QString lumps = report->lumps.empty()
        ? QString()
        : QStringLiteral("，一次性收入 %1").arg(pagekit::MoneyText(report->lumpTax));
    monthTaxLabel->setText(
        QStringLiteral("本月扣缴税额合计 %1 元（工资薪金 %2，全年一次性奖金 %3，劳务报酬 %4%5）")
            .arg(pagekit::MoneyText(report->MonthTax()), pagekit::MoneyText(report->total.tax),
                 pagekit::MoneyText(report->bonusTax), pagekit::MoneyText(report->labourTax), lumps));
    show();
}
