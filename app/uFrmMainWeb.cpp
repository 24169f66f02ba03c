// Web panes, vendor links and the update check.
#include "app/uFrmMain.h"

#include "app/VendorSite.h"
#include "web/WebPanes.h"
#include "platform/Launcher.h"
#include "platform/Updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <private/qopenglcontext_p.h>
#include <QTimer>
#include <QVariant>

#ifndef TALVEX_WEB_MODULE
#error "TALVEX_WEB_MODULE (the web panes module's file name) comes from the build"
#endif

namespace {

// Addresses on the vendor's site; the site is a build setting, the paths are fixed.
QString VendorAddress(const char* path) { return QString::fromUtf8(VendorSite()) + QLatin1String(path); }

// Runs `then` once, after the first paint of the watched widget has been handled. Watch an opaque
// child: Qt sends no paint event to a window that its children cover entirely.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* widget, std::function<void()> then) : QObject(widget), FThen(std::move(then))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !FFired) {
            FFired = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                FThen();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> FThen;
    bool FFired = false;
};

// The web engine draws through an OpenGL context shared with Qt's own and fails without one. Qt
// makes that context in the application object only when asked up front, which would load the
// OpenGL libraries before the first paint; made here, it is ready just before the engine loads.
// It lives as long as the process (the engine holds on to it).
void ShareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext;
    if (context->create())
        qt_gl_set_global_share_context(context);
    else
        delete context;
}

// The engine writes its set-up, its own errors (the GPU process and its command buffers) and the
// pages' script console to the terminal. None of that is for the user of a calculator: it shows
// only with TALVEX_DEBUG=1. Set before the engine starts, which reads its flags once; flags already
// in the environment come later and so win.
void QuietWebEngine()
{
    if (qEnvironmentVariableIntValue("TALVEX_DEBUG") != 0)
        return;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webengine*=false\njs=false"));
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3 " + flags); // fatal errors only
}

// The web panes module's entry, loaded once; null when it is missing or does not load, and the
// panes then stay blank.
TStartWebPanesFn WebPanesEntry()
{
    static const auto entry = reinterpret_cast<TStartWebPanesFn>(
        platform::ResolveProgramModule(TALVEX_WEB_MODULE, kStartWebPanesSymbol, [] {
            ShareOpenGLContexts();
            QuietWebEngine();
        }));
    return entry;
}

} // namespace

void TfrmMain::BuildWebPanes()
{
    // Enabled from the window's creation; it repeats only while DoUpdate fails.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(6000);
    QObject::connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(Timer); });
    Timer->start();
}

void TfrmMain::StartWebPanes()
{
    // Once per window: FormShow runs again whenever the window is shown from code.
    if (wbTop || property("webPanesStarted").toBool())
        return;
    setProperty("webPanesStarted", true);
    // The engine starts only after the window has been painted (the banner strip is painted in the
    // same pass as the rest), so the calculators never wait for it; the banner loads first.
    new FirstPaintWatcher(pnlTop, [this] {
        const TStartWebPanesFn start = WebPanesEntry();
        if (!start)
            return;
        TWebPanesRequest r;
        r.topPanel = pnlTop;
        r.rightPanel = pnlRight;
        r.topAddress = VendorAddress("/ad/201072712_1.html");
        r.rightAddress = VendorAddress("/ad/201072712_2.html");
        r.onShowContextMenu = [this](QObject* sender, std::uint32_t dwID, const winapi::TPoint* ppt,
                                     winapi::TUnknown target, winapi::TUnknown context,
                                     winapi::HRESULT& result) {
            wbTopShowContextMenu(sender, dwID, ppt, target, context, result);
        };
        if (start(kWebPanesAbi, &r)) {
            wbTop = r.top;
            wbRight = r.right;
        }
    });
}

void TfrmMain::wbTopShowContextMenu(QObject*, std::uint32_t, const winapi::TPoint*, winapi::TUnknown,
                                    winapi::TUnknown, winapi::HRESULT& Result)
{
    Result = winapi::kS_OK; // the host "showed" its menu: none at all
}

void TfrmMain::btnWebClick(QObject*) { platform::OpenWebAddress(QUrl(VendorAddress("/201072012.html"))); }

void TfrmMain::btnCalcClick(QObject*) { platform::StartFromProgramDir(QStringLiteral("Sonorix.exe")); }

void TfrmMain::TimerTimer(QObject*)
{
    const QByteArray address = VendorAddress("/SiteBack/updateTxt/12.txt").toLatin1();
    // A missing updater is skipped silently; either way the check is done for this run.
    platform::CallDoUpdate(static_cast<std::uintptr_t>(winId()), address);
    Timer->stop();
}
