// The payslips' drawing: each slip a small grid of headings over amounts under a title line.
// Text only, in one Chinese font (a PDF embeds the subset it used), so 10,000 slips stay a few
// megabytes.
#include "payrun/SlipsPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace payrun {

namespace {

constexpr double kPageWidth = 210, kPageHeight = 297, kMargin = 12; // millimetres
constexpr int kColumns = 8; // cells a band
constexpr double kTitleHeight = 8, kRowHeight = 6, kSlipGap = 7; // the gap holds the cut line

QString Text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
QString Money(money::Cents cents) { return Text(money::FormatMoney(cents, true)); }

// The Chinese fonts the program draws with elsewhere, then what Debian's CJK packages install.
QFont SlipFont(double points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("SimSun"), QStringLiteral("Microsoft YaHei")});
    font.setPointSizeF(points);
    font.setBold(bold);
    // Kerning and hinting tables are looked up per string otherwise; the slips need neither.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct Cell {
    QString heading;
    QString value;
    bool strong = false; // 实发工资
};

std::vector<Cell> Cells(const Payslip& slip)
{
    std::vector<Cell> cells;
    cells.push_back({QStringLiteral("姓名"), Text(slip.name)});
    cells.push_back({QStringLiteral("工号"), Text(slip.employeeNumber)});
    for (const auto& [item, amount] : slip.items)
        if (amount != 0)
            cells.push_back({Text(item), Money(amount)});
    cells.push_back({QStringLiteral("应发合计"), Money(slip.gross)});
    for (const Fund fund : kFunds)
        if (SlipShowsFund(fund, slip.Employee(fund)))
            cells.push_back({Text(std::string(SlipFundName(fund))), Money(slip.Employee(fund))});
    cells.push_back({QStringLiteral("个人所得税"), Money(slip.tax)});
    cells.push_back({QStringLiteral("税后扣款"), Money(slip.afterTaxDeductions)});
    // Blank cells fill the last band, so each slip is a whole rectangle with 实发工资 at its
    // bottom right, where the eye looks for it.
    while ((cells.size() + 1) % kColumns != 0)
        cells.push_back({});
    cells.push_back({QStringLiteral("实发工资"), Money(slip.net), true});
    return cells;
}

double SlipHeight(std::size_t cells)
{
    const std::size_t bands = (cells + kColumns - 1) / kColumns;
    return kTitleHeight + static_cast<double>(bands) * 2 * kRowHeight;
}

class SlipPainter {
public:
    explicit SlipPainter(QPainter& painter)
        : painter_(painter), dotsPerMm_(painter.device()->logicalDpiY() / 25.4), title_(SlipFont(10.5, true)),
          small_(SlipFont(8, false)), heading_(SlipFont(8, false)), value_(SlipFont(9, false)),
          strong_(SlipFont(9, true)), headingMetrics_(heading_, painter.device()),
          valueMetrics_(value_, painter.device())
    {
        grid_.setWidthF(Mm(0.2));
        grid_.setColor(QColor(0x40, 0x40, 0x40));
        cut_.setWidthF(Mm(0.2));
        cut_.setStyle(Qt::DashLine);
        cut_.setColor(QColor(0x80, 0x80, 0x80));
    }

    void Draw(const Payslip& slip, const std::vector<Cell>& cells, double top)
    {
        const double left = Mm(kMargin), width = Mm(kPageWidth - 2 * kMargin);
        painter_.setPen(Qt::black);
        painter_.setFont(title_);
        const QRectF titleBox(left, Mm(top), width, Mm(kTitleHeight - 1.5));
        painter_.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                          Text(slip.employer) + QStringLiteral("  工资条"));
        painter_.setFont(small_);
        QString right = QString::asprintf("%04d年%02d月", slip.month.year, slip.month.month);
        if (!slip.employerTaxId.empty())
            right =
                QStringLiteral("纳税人识别号 ") + Text(slip.employerTaxId) + QStringLiteral("    ") + right;
        painter_.drawText(titleBox, Qt::AlignRight | Qt::AlignVCenter, right);

        const double cellWidth = width / kColumns, row = Mm(kRowHeight);
        double y = Mm(top + kTitleHeight);
        for (std::size_t first = 0; first < cells.size(); first += kColumns, y += 2 * row) {
            const std::size_t count = std::min<std::size_t>(kColumns, cells.size() - first);
            painter_.fillRect(QRectF(left, y, cellWidth * static_cast<double>(count), row),
                              QColor(0xEE, 0xEE, 0xEE));
            for (std::size_t i = 0; i < count; ++i) {
                const Cell& cell = cells[first + i];
                const double x = left + cellWidth * static_cast<double>(i);
                if (cell.strong)
                    painter_.fillRect(QRectF(x, y, cellWidth, row), QColor(0xD6, 0xD6, 0xD6));
                const QRectF head(x + Mm(1), y, cellWidth - Mm(2), row);
                const QRectF value(x + Mm(1), y + row, cellWidth - Mm(2), row);
                painter_.setFont(heading_);
                painter_.drawText(head, Qt::AlignHCenter | Qt::AlignVCenter,
                                  headingMetrics_.elidedText(cell.heading, Qt::ElideRight, head.width()));
                painter_.setFont(cell.strong ? strong_ : value_);
                // 姓名 and 工号 read from the left; amounts line up on the right.
                const Qt::Alignment align = first + i < 2 ? Qt::AlignLeft : Qt::AlignRight;
                painter_.drawText(value, align | Qt::AlignVCenter,
                                  valueMetrics_.elidedText(cell.value, Qt::ElideRight, value.width()));
            }
            painter_.setPen(grid_);
            const double right = left + cellWidth * static_cast<double>(count);
            for (int line = 0; line <= 2; ++line)
                painter_.drawLine(QLineF(left, y + line * row, right, y + line * row));
            for (std::size_t i = 0; i <= count; ++i) {
                const double x = left + cellWidth * static_cast<double>(i);
                painter_.drawLine(QLineF(x, y, x, y + 2 * row));
            }
            painter_.setPen(Qt::black);
        }
    }

    double Mm(double mm) const { return mm * dotsPerMm_; }

    // Across the whole page, halfway down the gap below a slip.
    void CutLine(double y)
    {
        painter_.setPen(cut_);
        painter_.drawLine(QLineF(Mm(5), Mm(y), Mm(kPageWidth - 5), Mm(y)));
        painter_.setPen(Qt::black);
    }

private:
    QPainter& painter_;
    double dotsPerMm_;
    QFont title_, small_, heading_, value_, strong_;
    QFontMetricsF headingMetrics_, valueMetrics_;
    QPen grid_, cut_;
};

} // namespace

bool SlipsFontFound() { return QFontMetricsF(SlipFont(9, false)).inFont(QChar(0x5DE5)); } // 工

int PaintSlips(QPainter& painter, QPagedPaintDevice& device, std::span<const Payslip> slips)
{
    SlipPainter slip(painter);
    int pages = 1;
    double top = kMargin;
    for (const Payslip& one : slips) {
        const std::vector<Cell> cells = Cells(one);
        const double height = SlipHeight(cells.size());
        if (top > kMargin && top + height > kPageHeight - kMargin) {
            if (!device.newPage())
                return 0;
            ++pages;
            top = kMargin;
        }
        if (top > kMargin)
            slip.CutLine(top - kSlipGap / 2);
        slip.Draw(one, cells, top);
        top += height + kSlipGap;
    }
    return pages;
}

} // namespace payrun
