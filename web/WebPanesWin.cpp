// The web panes module on Windows: each pane is the system's WebBrowser control, hosted in a
// native child of its panel by the host below, whose answers are winapi's TDocHostHandler. Where
// the control cannot be made (no COM, no browser engine) the pane is not made: the panel stays as
// it was.
#include "web/WebPanes.h"

#include "platform/Align.h"
#include "winapi/BrowserHost.h"

#include <QObject>

namespace {
// windows.h renames TranslateAccelerator; the handler's method is reached from here, before it.
winapi::HRESULT HandlerTranslateAccelerator(winapi::TDocHostHandler<QObject*>& handler,
                                            const winapi::TMsg* msg, const void* group, std::uint32_t cmd)
{
    return handler.TranslateAccelerator(msg, group, cmd);
}
} // namespace

#include <QCoreApplication>
#include <QResizeEvent>
#include <QWidget>

#include <exdisp.h>
#include <mshtmhst.h>
#include <ole2.h>
#include <windows.h>

#include <string>

namespace {

class THostedBrowser;

// The control's site: client site, in-place site and frame (the control asks for both), and the
// document host's UI handler, all in one object owned by its widget.
class TBrowserSite final : public IOleClientSite,
                           public IOleInPlaceSite,
                           public IOleInPlaceFrame,
                           public IDocHostUIHandler {
public:
    TBrowserSite(HWND window, winapi::TDocHostHandler<QObject*>& handler) : FWindow(window), FHandler(handler)
    {}

    // --- IUnknown: the site lives as long as its widget, which releases the control first ---
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
            *out = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
            *out = static_cast<IOleInPlaceFrame*>(this);
        else if (iid == IID_IDocHostUIHandler)
            *out = static_cast<IDocHostUIHandler*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++FRefs; }
    STDMETHODIMP_(ULONG) Release() override { return --FRefs; }

    // --- IOleClientSite ---
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** container) override
    {
        if (container)
            *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // --- IOleWindow (site and frame alike: the pane's own window) ---
    STDMETHODIMP GetWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = FWindow;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // --- IOleInPlaceSite ---
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override
    {
        if (!frame || !doc || !pos || !clip || !info)
            return E_POINTER;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        *doc = nullptr;
        GetClientRect(FWindow, pos);
        *clip = *pos;
        info->fMDIApp = FALSE;
        info->hwndFrame = FWindow;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // --- IOleInPlaceUIWindow / IOleInPlaceFrame: no menus, tool space or status line ---
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL enable) override { return FHandler.EnableModeless(enable != FALSE); }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // --- IDocHostUIHandler: the handler's answers ---
    STDMETHODIMP ShowContextMenu(DWORD id, POINT* pt, IUnknown* cmdTarget, IDispatch* context) override
    {
        winapi::TPoint at;
        if (pt)
            at = {pt->x, pt->y};
        return FHandler.ShowContextMenu(id, pt ? &at : nullptr, cmdTarget, context);
    }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override
    {
        if (!info)
            return E_POINTER;
        winapi::TDOCHOSTUIINFO answer;
        const HRESULT hr = FHandler.GetHostInfo(answer);
        info->cbSize = sizeof(DOCHOSTUIINFO);
        info->dwFlags = answer.dwFlags;
        info->dwDoubleClick = answer.dwDoubleClick;
        info->pchHostCss = nullptr;
        info->pchHostNS = nullptr;
        return hr;
    }
    STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* cmdTarget,
                        IOleInPlaceFrame* frame, IOleInPlaceUIWindow* doc) override
    {
        return FHandler.ShowUI(id, active, cmdTarget, frame, doc);
    }
    STDMETHODIMP HideUI() override { return FHandler.HideUI(); }
    STDMETHODIMP UpdateUI() override { return FHandler.UpdateUI(); }
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override
    {
        return FHandler.OnDocWindowActivate(activate != FALSE);
    }
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override
    {
        return FHandler.OnFrameWindowActivate(activate != FALSE);
    }
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override
    {
        winapi::TRect r;
        if (border)
            r = {border->left, border->top, border->right, border->bottom};
        return FHandler.ResizeBorder(border ? &r : nullptr, window, frameWindow != FALSE);
    }
    STDMETHODIMP TranslateAccelerator(LPMSG msg, const GUID* group, DWORD cmd) override
    {
        if (!msg)
            return S_FALSE;
        const winapi::TMsg m{reinterpret_cast<std::uintptr_t>(msg->hwnd), msg->message, msg->wParam,
                             msg->lParam};
        const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
        const winapi::TModifierState keys{down(VK_LCONTROL), down(VK_RCONTROL), down(VK_LMENU),
                                          down(VK_RMENU)};
        // A disabled shortcut is taken here, so the control never acts on it.
        if (FHandler.IsDisabledShortcut(m, keys))
            return S_OK;
        return HandlerTranslateAccelerator(FHandler, &m, group, cmd);
    }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override
    {
        // The path would be the host's to allocate with CoTaskMemAlloc; this host keeps the
        // control's own options.
        if (key)
            *key = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override
    {
        if (target)
            *target = nullptr;
        return E_NOTIMPL; // the control's own
    }
    STDMETHODIMP GetExternal(IDispatch** dispatch) override
    {
        if (dispatch)
            *dispatch = nullptr;
        return S_FALSE; // nothing of the program is open to the pages
    }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override
    {
        if (out)
            *out = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** out) override
    {
        if (out)
            *out = nullptr;
        return S_FALSE;
    }

private:
    HWND FWindow;
    winapi::TDocHostHandler<QObject*>& FHandler;
    ULONG FRefs = 1;
};

// A pane: a native child of its panel that the control fills. Qt does not paint it.
class THostedBrowser final : public QWidget {
public:
    THostedBrowser(QWidget* panel, IOleObject* control) : QWidget(panel), FHandler(this), FControl(control)
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        FHandler.SetDisableCtrlShortcuts(u"N");
        FHandler.SetUserInterfaceOptions(
            {winapi::DontUse3DBorders, winapi::DontUseScrollBars, winapi::EnableThemes});
        // The host "showed" its menu: none at all.
        FHandler.OnShowContextMenu = [](QObject*, std::uint32_t, const winapi::TPoint*, winapi::TUnknown,
                                        winapi::TUnknown,
                                        winapi::HRESULT& result) { result = winapi::kS_OK; };
    }

    ~THostedBrowser() override
    {
        if (FBrowser)
            FBrowser->Release();
        if (FControl) {
            FControl->Close(OLECLOSE_NOSAVE);
            FControl->SetClientSite(nullptr);
            FControl->Release();
        }
        delete FSite;
    }

    // Puts the control into this window and opens the page; false (the control let go) when the
    // control will not be placed.
    bool Start(const QString& address)
    {
        const HWND window = reinterpret_cast<HWND>(winId());
        FSite = new TBrowserSite(window, FHandler);
        if (FAILED(FControl->SetClientSite(static_cast<IOleClientSite*>(FSite))))
            return Drop();
        RECT rect = Rect();
        if (FAILED(FControl->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(FSite), 0,
                                    window, &rect)))
            return Drop();
        if (FAILED(FControl->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&FBrowser))) ||
            !FBrowser)
            return Drop();
        // Script errors and the like are the page's business: no dialogs from the panes.
        FBrowser->put_Silent(VARIANT_TRUE);
        const std::wstring url = address.toStdWString();
        BSTR bstr = SysAllocString(url.c_str());
        if (bstr) {
            FBrowser->Navigate(bstr, nullptr, nullptr, nullptr, nullptr);
            SysFreeString(bstr);
        }
        return true;
    }

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (!FControl || !FBrowser)
            return;
        IOleInPlaceObject* inPlace = nullptr;
        if (SUCCEEDED(FControl->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace))) &&
            inPlace) {
            const RECT rect = Rect();
            inPlace->SetObjectRects(&rect, &rect);
            inPlace->Release();
        }
    }

private:
    // The window's area in device pixels, as the control measures.
    RECT Rect() const
    {
        const qreal ratio = devicePixelRatioF();
        return RECT{0, 0, static_cast<LONG>(width() * ratio), static_cast<LONG>(height() * ratio)};
    }

    bool Drop()
    {
        if (FBrowser) {
            FBrowser->Release();
            FBrowser = nullptr;
        }
        FControl->Close(OLECLOSE_NOSAVE);
        FControl->SetClientSite(nullptr);
        FControl->Release();
        FControl = nullptr;
        return false;
    }

    winapi::TDocHostHandler<QObject*> FHandler;
    IOleObject* FControl;
    IWebBrowser2* FBrowser = nullptr;
    TBrowserSite* FSite = nullptr;
};

// The control, or null where it cannot be made.
IOleObject* MakeControl()
{
    IOleObject* control = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&control))))
        return nullptr;
    return control;
}

void MakePane(QWidget* panel, const char* name, QMargins border, const QString& address)
{
    IOleObject* control = MakeControl();
    if (!control)
        return; // nothing made: the panel stays as it was
    auto* pane = new THostedBrowser(panel, control);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setGeometry(panel->rect().marginsRemoved(border));
    if (!pane->Start(address)) {
        delete pane;
        return;
    }
    pane->show(); // the aligner places visible children only
    auto* aligner = new platform::ChildAligner(panel, border);
    aligner->SetAlign(pane, platform::TAlign::alClient);
    aligner->Realign();
}

} // namespace

// The panes here are no TWebBrowseEx: the request's out fields stay null.
extern "C" __declspec(dllexport) bool TalvexStartWebPanes(int abi, TWebPanesRequest* r)
{
    if (abi != kWebPanesAbi || !r || !r->topPanel || !r->rightPanel)
        return false;
    // Qt's windows platform has initialised OLE on this thread already (S_FALSE then); a thread
    // in the multi-threaded apartment cannot host the control.
    const HRESULT ole = OleInitialize(nullptr);
    if (FAILED(ole))
        return false;
    // Only the panes and their panels become native windows; the rest of the window stays as Qt
    // draws it.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    MakePane(r->topPanel, "wbTop", QMargins(), r->topAddress);
    MakePane(r->rightPanel, "wbRight", QMargins(1, 1, 1, 1), r->rightAddress);
    return true;
}
