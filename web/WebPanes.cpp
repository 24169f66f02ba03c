// The web panes module's entry point: makes the two panes and opens their pages.
#include "web/WebPanes.h"

#include "web/WebBrowseEx.h"
#include "platform/Align.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <private/qopenglcontext_p.h>
#include <QSGRendererInterface>
#include <QtGlobal>

namespace {

TWebBrowseEx* MakePane(QWidget* panel, const char* name, QMargins border)
{
    auto* pane = new TWebBrowseEx(panel);
    pane->setObjectName(QString::fromLatin1(name));
    pane->SetDisableCtrlShortcuts(u"N");
    pane->SetUserInterfaceOptions(
        {winapi::DontUse3DBorders, winapi::DontUseScrollBars, winapi::EnableThemes});
    // The host "showed" its menu: none at all.
    pane->OnShowContextMenu = [](QObject*, std::uint32_t, const winapi::TPoint*, winapi::TUnknown,
                                 winapi::TUnknown, winapi::HRESULT& result) { result = winapi::kS_OK; };
    pane->show(); // the aligner places visible children only
    auto* aligner = new platform::ChildAligner(panel, border);
    aligner->SetAlign(pane, platform::TAlign::alClient);
    aligner->Realign();
    return pane;
}

// The panes show two small pages from the vendor's site, which need no graphics card: the engine
// and its views draw in software. The program runs without OpenGL (app/Program.cpp), and the
// engine is given a share context that was never made, which tells it so. Both pages come from
// one site, so one renderer process serves them. Set before the engine starts, which reads its
// flags once; flags already in the environment come later and so win.
void LightWebEngine()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (!qt_gl_global_share_context())
        qt_gl_set_global_share_context(new QOpenGLContext); // lives as long as the process
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--renderer-process-limit=1 " + flags);
}

} // namespace

extern "C" Q_DECL_EXPORT bool TalvexStartWebPanes(int abi, TWebPanesRequest* r)
{
    if (abi != kWebPanesAbi || !r || !r->topPanel || !r->rightPanel)
        return false;
    LightWebEngine();
    r->top = MakePane(r->topPanel, "wbTop", QMargins());
    r->right = MakePane(r->rightPanel, "wbRight", QMargins(1, 1, 1, 1));
    r->top->Navigate(r->topAddress);
    r->right->Navigate(r->rightAddress);
    return true;
}
