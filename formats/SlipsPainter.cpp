// The payslips' drawing: each slip a small grid of headings over amounts under a title line.
// Text only, in Chinese fonts (a PDF embeds the subsets it used), so 10,000 slips stay a few
// megabytes.
#include "formats/SlipsPainter.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <unordered_map>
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

// The Chinese fonts the program draws with elsewhere, then what Debian's CJK packages install;
// last the ones with the rarer characters (CJK Extension B and on) that some names hold, which Qt
// takes a character from when the fonts before it lack one.
const QStringList& SlipFamilies()
{
    static const QStringList families = {QStringLiteral("WenQuanYi Zen Hei"),
                                         QStringLiteral("Noto Sans CJK SC"),
                                         QStringLiteral("Source Han Sans SC"),
                                         QStringLiteral("WenQuanYi Micro Hei"),
                                         QStringLiteral("SimSun"),
                                         QStringLiteral("Microsoft YaHei"),
                                         QStringLiteral("HanaMinA"),
                                         QStringLiteral("HanaMinB"),
                                         QStringLiteral("SimSun-ExtB"),
                                         QStringLiteral("MingLiU-ExtB")};
    return families;
}

QFont SlipFont(double points, bool bold)
{
    QFont font;
    font.setFamilies(SlipFamilies());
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
    bool strong = false; // 应发合计, 实发工资
    bool text = false; // 姓名 and 工号, read from the left; amounts line up on the right
};

// What is taken off shows as taken: with its minus, so a slip adds up as it reads.
QString Taken(money::Cents cents) { return Money(-cents); }

// Blank cells to the end of the band, so that `last` (a total) closes it at the right.
void CloseBand(std::vector<Cell>& cells, Cell last)
{
    while ((cells.size() + 1) % kColumns != 0)
        cells.push_back({});
    cells.push_back(std::move(last));
}

// Two groups, each its own bands: the earnings, what is taken off them and 应发合计; then what is
// taken off that (funds, 年金, tax, 税后扣款 items) and 实发工资 at the bottom right, where the eye
// looks for it.
std::vector<Cell> Cells(const Payslip& slip)
{
    std::vector<Cell> cells;
    cells.push_back({QStringLiteral("姓名"), Text(slip.name), false, true});
    cells.push_back({QStringLiteral("工号"), Text(slip.employeeNumber), false, true});
    const auto items = [&](SlipItemKind kind) {
        for (const SlipItem& item : slip.items)
            if (item.kind == kind && item.amount != 0)
                cells.push_back({Text(item.name),
                                 kind == SlipItemKind::kEarning ? Money(item.amount) : Taken(item.amount)});
    };
    items(SlipItemKind::kEarning);
    items(SlipItemKind::kDeduction);
    CloseBand(cells, {QStringLiteral("应发合计"), Money(slip.gross), true});
    for (const Fund fund : kFunds)
        if (SlipShowsFund(fund, slip.Employee(fund)))
            cells.push_back({Text(std::string(SlipFundName(fund))), Taken(slip.Employee(fund))});
    if (slip.annuity != 0)
        cells.push_back({QStringLiteral("企业(职业)年金"), Taken(slip.annuity)});
    cells.push_back({QStringLiteral("个人所得税"), Taken(slip.tax)});
    items(SlipItemKind::kAfterTax);
    CloseBand(cells, {QStringLiteral("实发工资"), Money(slip.net), true});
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
          valueMetrics_(value_, painter.device()), strongMetrics_(strong_, painter.device()),
          smallMetrics_(small_, painter.device())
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
        const QRectF titleBox(left, Mm(top), width, Mm(kTitleHeight - 1.5));
        QString right = QString::asprintf("%04d年%02d月", slip.month.year, slip.month.month);
        if (!slip.employerTaxId.empty())
            right =
                QStringLiteral("纳税人识别号 ") + Text(slip.employerTaxId) + QStringLiteral("    ") + right;
        painter_.setFont(small_);
        painter_.drawText(titleBox, Qt::AlignRight | Qt::AlignVCenter, right);
        // The employer's name keeps clear of the right-hand text: smaller, then on two lines, and
        // only a name longer still loses its end.
        QRectF nameBox = titleBox;
        nameBox.setWidth(std::max(0.0, width - smallMetrics_.horizontalAdvance(right) - Mm(4)));
        const QString suffix = QStringLiteral("  工资条");
        if (!DrawFitted(nameBox, Text(slip.employer) + suffix, title_, Qt::AlignLeft, 7.5, true)) {
            QFont font = title_;
            font.setPointSizeF(7.5);
            const QFontMetricsF metrics(font, painter_.device());
            painter_.setFont(font);
            painter_.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(Text(slip.employer), Qt::ElideRight,
                                                 nameBox.width() - metrics.horizontalAdvance(suffix)) +
                                  suffix);
        }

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
                DrawCell(head, cell.heading, heading_, headingMetrics_, Qt::AlignHCenter, false);
                if (cell.strong)
                    DrawCell(value, cell.value, strong_, strongMetrics_, Qt::AlignRight, true);
                else
                    DrawCell(value, cell.value, value_, valueMetrics_,
                             cell.text ? Qt::AlignLeft : Qt::AlignRight, !cell.text);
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
    // A cell's text as the common case has it, at the font's size on one line; otherwise fitted.
    void DrawCell(const QRectF& box, const QString& text, const QFont& font, const QFontMetricsF& metrics,
                  Qt::Alignment align, bool figure)
    {
        if (text.isEmpty())
            return;
        if (metrics.horizontalAdvance(text) <= box.width()) {
            painter_.setFont(font);
            painter_.drawText(box, align | Qt::AlignVCenter, text);
            return;
        }
        if (figure) {
            DrawFigure(box, text, font, align);
            return;
        }
        if (!DrawFitted(box, text, font, align, 6, true)) {
            QFont small = font;
            small.setPointSizeF(6);
            painter_.setFont(small);
            painter_.drawText(
                box, align | Qt::AlignVCenter,
                QFontMetricsF(small, painter_.device()).elidedText(text, Qt::ElideRight, box.width()));
        }
    }

    // A figure is never cut: smaller until the whole of it fits on its line.
    void DrawFigure(const QRectF& box, const QString& text, QFont font, Qt::Alignment align)
    {
        double size = font.pointSizeF();
        for (int tries = 0; tries < 60; ++tries) {
            const double wide = QFontMetricsF(font, painter_.device()).horizontalAdvance(text);
            if (wide <= box.width() || wide <= 0)
                break;
            size = std::min(size * 0.97, size * box.width() / wide);
            font.setPointSizeF(size);
        }
        painter_.setFont(font);
        painter_.drawText(box, align | Qt::AlignVCenter, text);
    }

    // Draws the whole of `text` in `box`: on one line at `font`'s size or smaller down to
    // `smallest` points, else (when `wrap`) on two lines at that size or smaller down to 6 points.
    // False, drawing nothing, when it does not fit even so.
    bool DrawFitted(const QRectF& box, const QString& text, QFont font, Qt::Alignment align, double smallest,
                    bool wrap)
    {
        const double wide = QFontMetricsF(font, painter_.device()).horizontalAdvance(text);
        if (wide > box.width())
            font.setPointSizeF(std::max(smallest, font.pointSizeF() * box.width() / wide * 0.99));
        if (QFontMetricsF(font, painter_.device()).horizontalAdvance(text) <= box.width()) {
            painter_.setFont(font);
            painter_.drawText(box, align | Qt::AlignVCenter, text);
            return true;
        }
        if (!wrap)
            return false;
        const int flags = static_cast<int>(align | Qt::AlignVCenter) | Qt::TextWrapAnywhere;
        for (double size = std::min(smallest, font.pointSizeF()); size >= 6 - 1e-9; size -= 0.5) {
            font.setPointSizeF(size);
            const QRectF needed = QFontMetricsF(font, painter_.device()).boundingRect(box, flags, text);
            if (needed.height() <= box.height() && needed.width() <= box.width()) {
                painter_.setFont(font);
                painter_.drawText(box, flags, text);
                return true;
            }
        }
        return false;
    }

    QPainter& painter_;
    double dotsPerMm_;
    QFont title_, small_, heading_, value_, strong_;
    QFontMetricsF headingMetrics_, valueMetrics_, strongMetrics_, smallMetrics_;
    QPen grid_, cut_;
};

} // namespace

bool SlipsFontFound() { return QFontMetricsF(SlipFont(9, false)).inFont(QChar(0x5DE5)); } // 工

std::vector<std::string> UndrawnNames(std::span<const Payslip> slips)
{
    std::vector<QFontMetricsF> fonts;
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : SlipFamilies())
        if (installed.contains(family))
            fonts.emplace_back(QFont(family));
    std::unordered_map<char32_t, bool> drawn;
    const auto drawable = [&](char32_t c) {
        const auto [at, added] = drawn.emplace(c, false);
        if (added)
            at->second = std::any_of(fonts.begin(), fonts.end(),
                                     [c](const QFontMetricsF& f) { return f.inFontUcs4(c); });
        return at->second;
    };
    std::vector<std::string> names;
    for (const Payslip& slip : slips) {
        const QList<uint> characters = Text(slip.name).toUcs4();
        if (!std::all_of(characters.begin(), characters.end(),
                         [&](uint c) { return c <= 0x20 || drawable(static_cast<char32_t>(c)); }))
            names.push_back(slip.name + "（" + slip.idNumber + "）");
    }
    return names;
}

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
