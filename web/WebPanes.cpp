// The web panes module's entry point: makes the two panes and opens their pages.
#include "web/WebPanes.h"

#include "web/WebBrowseEx.h"
#include "platform/Align.h"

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

} // namespace

extern "C" Q_DECL_EXPORT bool TalvexStartWebPanes(int abi, TWebPanesRequest* r)
{
    if (abi != kWebPanesAbi || !r || !r->topPanel || !r->rightPanel)
        return false;
    r->top = MakePane(r->topPanel, "wbTop", QMargins());
    r->right = MakePane(r->rightPanel, "wbRight", QMargins(1, 1, 1, 1));
    r->top->Navigate(r->topAddress);
    r->right->Navigate(r->rightAddress);
    return true;
}
