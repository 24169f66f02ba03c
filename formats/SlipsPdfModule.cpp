// The PDF payslip module's entry point: the slips (SlipsPainter.h) on A4 pages of a PDF, the
// Chinese font embedded.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <memory>
#include <string>

#include "formats/SlipsPainter.h"
#include "formats/SlipsPdf.h"

namespace {

constexpr int kResolution = 1200; // device units per inch: a cell's edge within 0.03 mm

// Fonts need a QGuiApplication. A command-line program has none: one is made for the write, on
// the offscreen platform unless the caller chose another.
std::unique_ptr<QGuiApplication> GuiForFonts(std::string& error)
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (qobject_cast<QGuiApplication*>(app) == nullptr)
            error = "写出 PDF 工资条需要图形程序环境（QGuiApplication）";
        return nullptr;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
#ifdef _WIN32
        // Windows' own platform needs no display there and has the system's fonts.
        qputenv("QT_QPA_PLATFORM", "windows");
#else
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    }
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
    if (!payrun::SlipsFontFound()) {
        r.error = "找不到中文字体，无法写出 PDF 工资条：请安装 fonts-wqy-zenhei 或 fonts-noto-cjk";
        return false;
    }
    QPdfWriter writer(QString::fromStdString(r.path));
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setCreator(QStringLiteral("Talvex"));
    writer.setTitle(QStringLiteral("工资条"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    r.undrawnNames = payrun::UndrawnNames(r.slips);
    r.pages = payrun::PaintSlips(painter, writer, r.slips);
    return painter.end() && r.pages > 0;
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
