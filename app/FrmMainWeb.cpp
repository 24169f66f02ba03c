// Web panes, vendor links and the update check.
#include "app/uFrmMain.h"

#include "controls/WebBrowseEx.h"
#include "platform/Align.h"
#include "platform/Launcher.h"
#include "platform/Updater.h"

#include <QEvent>
#include <QFrame>
#include <QTimer>
#include <QVariant>

#ifndef TALVEX_VENDOR_SITE
#error "TALVEX_VENDOR_SITE (scheme://host[:port]) comes from the build"
#endif

namespace {

// Addresses on the vendor's site; the site is a build setting, the paths are fixed.
QString VendorAddress(const char* path)
{
    return QString::fromUtf8(TALVEX_VENDOR_SITE) + QLatin1String(path);
}

// Runs `then` once, after the first paint of the watched widget has been handled. Watch an opaque
// child: Qt sends no paint event to a window that its children cover entirely.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* widget, std::function<void()> then)
        : QObject(widget), FThen(std::move(then))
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

TWebBrowseEx* MakePane(QWidget* panel, const char* name, QMargins border)
{
    auto* pane = new TWebBrowseEx(panel);
    pane->setObjectName(QString::fromLatin1(name));
    pane->SetDisableCtrlShortcuts(u"N");
    pane->SetUserInterfaceOptions({core::DontUse3DBorders, core::DontUseScrollBars, core::EnableThemes});
    pane->show(); // the aligner places visible children only
    auto* aligner = new platform::ChildAligner(panel, border);
    aligner->SetAlign(pane, platform::TAlign::alClient);
    aligner->Realign();
    return pane;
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
        wbTop = MakePane(pnlTop, "wbTop", QMargins());
        wbRight = MakePane(pnlRight, "wbRight", QMargins(1, 1, 1, 1));
        for (TWebBrowseEx* pane : {wbTop, wbRight}) {
            pane->OnShowContextMenu = [this](QObject* sender, std::uint32_t dwID, const core::TPoint* ppt,
                                             core::TUnknown target, core::TUnknown context, core::HRESULT& result) {
                wbTopShowContextMenu(sender, dwID, ppt, target, context, result);
            };
        }
        wbTop->Navigate(VendorAddress("/ad/201072712_1.html"));
        wbRight->Navigate(VendorAddress("/ad/201072712_2.html"));
    });
}

void TfrmMain::wbTopShowContextMenu(QObject*, std::uint32_t, const core::TPoint*, core::TUnknown, core::TUnknown,
                                    core::HRESULT& Result)
{
    Result = core::kS_OK; // the host "showed" its menu: none at all
}

void TfrmMain::btnWebClick(QObject*)
{
    platform::OpenWebAddress(QUrl(VendorAddress("/201072012.html")));
}

void TfrmMain::btnCalcClick(QObject*)
{
    platform::StartFromProgramDir(QStringLiteral("Sonorix.exe"));
}

void TfrmMain::TimerTimer(QObject*)
{
    const QByteArray address = VendorAddress("/SiteBack/updateTxt/12.txt").toLatin1();
    // A missing updater is skipped silently; either way the check is done for this run.
    platform::CallDoUpdate(static_cast<std::uintptr_t>(winId()), address);
    Timer->stop();
}
