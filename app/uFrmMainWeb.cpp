// The main window's web panes (the vendor's banner and side pages), its vendor links and the
// update check.
#include "app/uFrmMain.h"

#include "app/VendorSite.h"
#include "platform/Launcher.h"
#include "platform/Updater.h"
#include "web/WebPanes.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QFrame>
#include <QLoggingCategory>
#include <QTimer>
#include <QVariant>

#include <cstdio>
#if defined(Q_OS_LINUX)
#include <unistd.h>
#endif
#include <functional>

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

// The web panes are advertising: each is named so as its panel shows it, and nothing in them is
// a Tab stop. The engine's own view takes Tab focus and keeps Tab for the links of its page,
// which would trap the keyboard there; a click still focuses it.
class AdvertPanes : public QObject {
public:
    AdvertPanes(QObject* owner, const QList<QWidget*>& panels) : QObject(owner)
    {
        for (QWidget* panel : panels) {
            panel->setAccessibleName(kAdvertName);
            panel->installEventFilter(this);
            FPanels << panel;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ChildPolished) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) {
                if (FPanels.contains(watched) && child->accessibleName().isEmpty())
                    child->setAccessibleName(kAdvertName);
                // A widget's children are polished before it reports in: take those made already.
                Watch(child);
                for (QWidget* inner : child->findChildren<QWidget*>())
                    Watch(inner);
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    inline static const QString kAdvertName = QStringLiteral("广告");

    void Watch(QWidget* w)
    {
        w->installEventFilter(this);
        if (w->focusPolicy() & Qt::TabFocus)
            w->setFocusPolicy(Qt::ClickFocus);
    }

    QObjectList FPanels;
};

// Two notes the engine prints as it starts, written for programs that draw through OpenGL; this
// one draws the panes in software on purpose.
bool IsEngineStartNote(const QString& message)
{
    return message.startsWith(u"Qt WebEngine seems to be initialized from a plugin") ||
        message.trimmed() == u"No suitable graphics backend found";
}

QtMessageHandler gPreviousMessageHandler = nullptr;

void DropEngineStartNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (IsEngineStartNote(message))
        return;
    if (gPreviousMessageHandler)
        gPreviousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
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
    gPreviousMessageHandler = qInstallMessageHandler(DropEngineStartNotes);
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3 " + flags); // fatal errors only
}

// The engine will not run as root with its sandbox, and ends the whole process when asked to. Run
// so, the calculator goes on with blank panes rather than show outside pages without the sandbox;
// turning it off (QTWEBENGINE_DISABLE_SANDBOX=1, or --no-sandbox among the engine's flags) is the
// user's own choice.
bool WebEngineMayStart()
{
#if defined(Q_OS_LINUX)
    if (geteuid() == 0)
        return qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0 ||
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
#endif
    return true;
}

// The web panes module's entry, loaded once; null when it is missing or does not load, and the
// panes then stay blank.
TStartWebPanesFn WebPanesEntry()
{
    static const auto entry = reinterpret_cast<TStartWebPanesFn>(
        platform::ResolveProgramModule(TALVEX_WEB_MODULE, kStartWebPanesSymbol, QuietWebEngine));
    return entry;
}

} // namespace

void TfrmMain::buildWebPanes()
{
    new AdvertPanes(this, {bannerPanel, sidePanel});
    // Enabled from the window's creation; it repeats only while the updater fails.
    updateCheck = new QTimer(this);
    updateCheck->setObjectName(QStringLiteral("Timer"));
    updateCheck->setInterval(6000);
    connect(updateCheck, &QTimer::timeout, this, &TfrmMain::checkForUpdate);
    updateCheck->start();
}

void TfrmMain::startWebPanes()
{
    // Once per window: the window's start-up steps run again whenever it is shown from code.
    if (property("webPanesStarted").toBool())
        return;
    setProperty("webPanesStarted", true);
    // The engine starts only after the window has been painted (the banner strip is painted in the
    // same pass as the rest), so the calculators never wait for it; the banner loads first.
    new FirstPaintWatcher(bannerPanel, [this] {
        const TStartWebPanesFn start = WebEngineMayStart() ? WebPanesEntry() : nullptr;
        if (!start)
            return;
        TWebPanesRequest r;
        r.topPanel = bannerPanel;
        r.rightPanel = sidePanel;
        r.topAddress = VendorAddress("/ad/201072712_1.html");
        r.rightAddress = VendorAddress("/ad/201072712_2.html");
        start(kWebPanesAbi, &r);
    });
}

void TfrmMain::openVendorSite() { platform::OpenWebAddress(QUrl(VendorAddress("/201072012.html"))); }

void TfrmMain::startTalkingCalculator() { platform::StartFromProgramDir(QStringLiteral("Sonorix.exe")); }

void TfrmMain::checkForUpdate()
{
    const QByteArray address = VendorAddress("/SiteBack/updateTxt/12.txt").toLatin1();
    // A missing updater is skipped silently; either way the check is done for this run.
    platform::CallDoUpdate(static_cast<std::uintptr_t>(winId()), address);
    updateCheck->stop();
}
