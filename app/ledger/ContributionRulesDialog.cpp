#include "app/ledger/ContributionRulesDialog.h"

#include "app/ledger/LedgerFiles.h"
#include "app/pages/PageKit.h"
#include "payroll/ContributionRules.h"
#include "formats/RulesFiles.h"
#include "platform/Launcher.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Money(money::Cents cents) { return pagekit::MoneyText(cents); }

QString Percent(payrun::Rate rate) { return pagekit::Text(payrun::RateText(rate)) + QLatin1Char('%'); }

QString RoundingText(payrun::Rounding rounding)
{
    switch (rounding) {
    case payrun::Rounding::Cent:
        return QStringLiteral("四舍五入到分");
    case payrun::Rounding::JiaoUp:
        return QStringLiteral("见分进角");
    case payrun::Rounding::Yuan:
        return QStringLiteral("四舍五入到元");
    }
    return {};
}

QString RulesMonth(payrun::Month month) { return pagekit::Text(payrun::MonthText(month)); }

// The period in force in `month` and what to say of it: which one applies, or why none does, and
// the warning of figures that may be out of date.
struct InForce {
    const payrun::Period* period = nullptr;
    QString note;
};

InForce PeriodInForce(const payrun::ContributionRules& rules, const std::string& city, payrun::Fund fund,
                      payrun::Month month)
{
    try {
        const payrun::Contribution c = rules.Compute(city, fund, month, 0);
        QString note =
            QStringLiteral("%1 适用自 %2 起的规定。").arg(RulesMonth(month), RulesMonth(c.period->from));
        if (!c.warning.empty())
            note += pagekit::Text(c.warning);
        return {c.period, note};
    } catch (const payrun::ComputeError& e) {
        return {nullptr, pagekit::Text(e.what())};
    }
}

QTableWidget* FundTable(QWidget* parent, payrun::Fund fund, const std::vector<payrun::Period>& periods,
                        const payrun::Period* inForce)
{
    const bool housing = fund == payrun::Fund::HousingFund;
    const QStringList headings{
        QStringLiteral("起始月份"), QStringLiteral("基数下限"),
        QStringLiteral("基数上限"), housing ? QStringLiteral("缴存比例") : QStringLiteral("个人比例"),
        QStringLiteral("单位比例"), QStringLiteral("舍入"),
        QStringLiteral("来源")};
    auto* table =
        new QTableWidget(static_cast<int>(periods.size()), static_cast<int>(headings.size()), parent);
    table->setObjectName(QStringLiteral("grdRules_%1").arg(pagekit::Text(payrun::FundKey(fund))));
    table->setAccessibleName(pagekit::Text(payrun::FundName(fund)));
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(false);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < table->rowCount(); ++row) {
        const payrun::Period& p = periods[static_cast<std::size_t>(row)];
        QString employee = housing
            ? (p.employeeMin == p.employeeMax
                   ? Percent(p.employeeMin)
                   : Percent(p.employeeMin) + QStringLiteral("–") + Percent(p.employeeMax))
            : Percent(p.employee);
        if (p.employeeFixed != 0)
            employee += QStringLiteral(" + %1 元").arg(Money(p.employeeFixed));
        const QStringList cells{RulesMonth(p.from),
                                Money(p.floor),
                                Money(p.ceiling),
                                employee,
                                housing ? QStringLiteral("同个人") : Percent(p.employer),
                                RoundingText(p.rounding)};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(column == 0 || column == 5 ? Qt::AlignCenter
                                                              : Qt::AlignRight | Qt::AlignVCenter);
            if (&p == inForce) {
                QFont bold = table->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table->setItem(row, column, item);
        }
        // Its addresses open in the browser.
        auto* source = new QLabel(SourceWithLinks(pagekit::Text(p.source)), table);
        source->setObjectName(QStringLiteral("lblRuleSource"));
        source->setTextFormat(Qt::RichText);
        source->setToolTip(pagekit::Text(p.source));
        source->setContentsMargins(4, 2, 4, 2);
        source->setWordWrap(true);
        QObject::connect(source, &QLabel::linkActivated, source,
                         [](const QString& link) { platform::OpenWebAddress(QUrl(link)); });
        table->setCellWidget(row, 6, source);
    }
    table->resizeColumnsToContents();
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, table->columnWidth(column) + 16);
    // A long source wraps: its row is as tall as its lines.
    constexpr int kSourceWidth = 480;
    table->setColumnWidth(6, kSourceWidth);
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHeight(
            row,
            std::max(table->rowHeight(row), table->cellWidget(row, 6)->heightForWidth(kSourceWidth) + 6));
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    table->setFixedHeight(height);
    return table;
}

} // namespace

QString SourceWithLinks(const QString& source)
{
    static const QRegularExpression address(QStringLiteral("https?://[^\\s，。；、）()<>\"]+"));
    QString html;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = address.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString link = m.captured().toHtmlEscaped();
        html += source.mid(at, m.capturedStart() - at).toHtmlEscaped();
        html += QStringLiteral("<a href=\"%1\">%1</a>").arg(link);
        at = m.capturedEnd();
    }
    return html + source.mid(at).toHtmlEscaped();
}

payrun::ContributionRules ProgramContributionRules()
{
    payrun::RulesOptions options;
    options.programDir = LedgerFilePath(platform::ProgramDir());
    return payrun::LoadRules(options);
}

ContributionRulesDialog::ContributionRulesDialog(QWidget* owner, const payrun::ContributionRules& rules,
                                                 const QString& city, payrun::Month month)
    : QDialog(owner)
{
    pagekit::NameWindow(this, "dlgContributionRules", QStringLiteral("缴费规则 %1").arg(city), owner);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    const std::string cityName = city.toStdString();
    int funds = 0;
    for (const payrun::Fund fund : payrun::kFunds) {
        const std::vector<payrun::Period>& periods = rules.Periods(cityName, fund);
        if (periods.empty())
            continue;
        ++funds;
        const InForce inForce = PeriodInForce(rules, cityName, fund, month);
        auto* heading =
            new QLabel(QStringLiteral("<b>%1</b>　%2")
                           .arg(pagekit::Text(payrun::FundName(fund)), inForce.note.toHtmlEscaped()),
                       content);
        heading->setObjectName(QStringLiteral("lblRules_%1").arg(pagekit::Text(payrun::FundKey(fund))));
        heading->setTextFormat(Qt::RichText);
        contentLayout->addWidget(heading);
        contentLayout->addWidget(FundTable(content, fund, periods, inForce.period));
    }
    if (funds == 0) {
        auto* none = new QLabel(QStringLiteral("缴费规则中没有%1的规定。").arg(city), content);
        none->setObjectName(QStringLiteral("lblRulesNone"));
        none->setTextFormat(Qt::PlainText); // a city is what a clerk typed
        contentLayout->addWidget(none);
    }
    contentLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrRules"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* title = new QLabel(QStringLiteral("%1 %2 的社会保险和住房公积金缴费规则（粗体为当月适用的一期）")
                                 .arg(city, RulesMonth(month)),
                             this);
    title->setObjectName(QStringLiteral("lblRulesTitle"));
    title->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnRulesClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    resize(1000, 600);
}
