// The PDF payslip module's entry point: A4 pages of slips one below the other, a dashed cut line
// between them, each slip a small grid of headings over amounts. Text only, in one embedded
// Chinese font (Qt embeds the subset it used), so 10,000 slips stay a few megabytes.
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "payrun/SlipsPdf.h"

namespace {

using payrun::Payslip;

// Device units per inch: fine enough that a cell's edge lands within 0.03 mm.
constexpr int kResolution = 1200;
constexpr double kPageWidth = 210, kPageHeight = 297, kMargin = 12; // millimetres
constexpr int kColumns = 8; // cells a band
constexpr double kTitleHeight = 8, kRowHeight = 6, kSlipGap = 7; // the gap holds the cut line

double Mm(double mm) { return mm * kResolution / 25.4; }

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
    for (const payrun::Fund fund : payrun::kFunds)
        if (payrun::SlipShowsFund(fund, slip.Employee(fund)))
            cells.push_back({Text(std::string(payrun::SlipFundName(fund))), Money(slip.Employee(fund))});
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
        : painter_(painter), title_(SlipFont(10.5, true)), small_(SlipFont(8, false)),
          heading_(SlipFont(8, false)), value_(SlipFont(9, false)), strong_(SlipFont(9, true)),
          headingMetrics_(heading_, painter.device()), valueMetrics_(value_, painter.device())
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

    // Across the whole page, halfway down the gap below a slip.
    void CutLine(double y)
    {
        painter_.setPen(cut_);
        painter_.drawLine(QLineF(Mm(5), Mm(y), Mm(kPageWidth - 5), Mm(y)));
        painter_.setPen(Qt::black);
    }

private:
    QPainter& painter_;
    QFont title_, small_, heading_, value_, strong_;
    QFontMetricsF headingMetrics_, valueMetrics_;
    QPen grid_, cut_;
};

// Fonts need a QGuiApplication. A command-line program has none: one is made for the write, on
// the offscreen platform unless the caller chose another.
std::unique_ptr<QGuiApplication> GuiForFonts(std::string& error)
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (qobject_cast<QGuiApplication*>(app) == nullptr)
            error = "写出 PDF 工资条需要图形程序环境（QGuiApplication）";
        return nullptr;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "talvex";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Qt's warnings (a runtime folder it would like) are no concern of the slips' reader: the caller
// says what failed in its own words.
class QuietQt {
public:
    QuietQt() : saved_(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
    ~QuietQt() { qInstallMessageHandler(saved_); }
    QuietQt(const QuietQt&) = delete;
    QuietQt& operator=(const QuietQt&) = delete;

private:
    QtMessageHandler saved_;
};

bool Write(SlipsPdfRequest& r)
{
    const QuietQt quiet;
    const std::unique_ptr<QGuiApplication> gui = GuiForFonts(r.error);
    if (!r.error.empty())
        return false;
    // Without a Chinese font Qt would draw every name as empty boxes, and the file would look
    // written.
    if (!QFontMetricsF(SlipFont(9, false)).inFont(QChar(0x5DE5))) { // 工
        r.error = "找不到中文字体，无法写出 PDF 工资条：请安装 fonts-wqy-zenhei 或 fonts-noto-cjk";
        return false;
    }
    QPdfWriter writer(Text(r.path));
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setCreator(QStringLiteral("Talvex"));
    writer.setTitle(QStringLiteral("工资条"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    SlipPainter slips(painter);
    r.pages = 1;
    double top = kMargin;
    for (const Payslip& slip : r.slips) {
        const std::vector<Cell> cells = Cells(slip);
        const double height = SlipHeight(cells.size());
        if (top > kMargin && top + height > kPageHeight - kMargin) {
            if (!writer.newPage())
                return false;
            ++r.pages;
            top = kMargin;
        }
        if (top > kMargin)
            slips.CutLine(top - kSlipGap / 2);
        slips.Draw(slip, cells, top);
        top += height + kSlipGap;
    }
    return painter.end();
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool TalvexWriteSlipsPdf(int abi, SlipsPdfRequest* r)
{
    if (abi != kSlipsPdfAbi || r == nullptr || r->slips.empty())
        return false;
    if (Write(*r))
        return true;
    if (r->error.empty())
        r->error = "无法写入 " + r->path;
    return false;
}
