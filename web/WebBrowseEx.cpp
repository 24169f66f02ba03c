/*
 * Shows web pages in a Qt WebEngine view that behaves like a hosted browser control. Navigation
 * and script dialogs arrive at the inner Page, while keys, focus and menus arrive at the view,
 * partly through an event filter on its child widgets; both put the question to the inherited
 * TDocHostHandler and fall back to Qt or a platform dialog when it does not answer kS_OK.
 * ApplyHostInfo turns the host's flags into engine settings, margins and an injected script, and
 * has to run again whenever the options change. FHasDocument records whether there is a document
 * to run scripts in.
 */
#include "web/WebBrowseEx.h"

#include "platform/Dialogs.h"
#include "platform/Launcher.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

// Bits of TDOCHOSTUIINFO::dwFlags. ApplyHostInfo acts on the first three; OpenNewWindow tests the
// last one in the copy kept in FAppliedFlags.
constexpr std::uint32_t kFlagDisableTextSelect = 0x1;
constexpr std::uint32_t kFlagNo3DBorder = 0x4;
constexpr std::uint32_t kFlagNoScrollBars = 0x8;
constexpr std::uint32_t kFlagSameWindowNavigation = 0x10000;
constexpr std::int32_t kMbOkExclamation = 0x30;
constexpr std::int32_t kMbOkCancelQuestion = 0x21;
constexpr std::int32_t kIdOk = 1;
constexpr std::uint32_t kDocHostUiTypeBrowse = 0;
constexpr int kBorderWidth = 2;

// The name under which ApplyHostInfo finds its earlier script in order to replace it.
const QString kScriptName = QStringLiteral("talvex-host-flags");

std::u16string U16(const QString& s) { return s.toStdU16String(); }

// The Windows virtual-key code of a Qt key, for the key rules that speak in those codes.
std::uintptr_t VirtualKey(const QKeyEvent& e)
{
    const int k = e.key();
    // For letters and digits Qt's key code is the upper-case ASCII code, which is also the
    // virtual-key code.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return static_cast<std::uintptr_t>(k);
    // The function keys are consecutive in both sets: F1 is 0x70, so F5 gives 0x74.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 0x70 + static_cast<std::uintptr_t>(k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return winapi::VK_RETURN;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Space:
        return 0x20;
    default:
        break;
    }
#ifdef _WIN32
    // Other keys have no mapping above: Windows supplies its own code, and elsewhere they come out
    // as 0.
    return e.nativeVirtualKey();
#else
    return 0;
#endif
}

winapi::TModifierState Modifiers(const QKeyEvent& e)
{
    // Qt does not tell left from right; plain Ctrl/Alt count as the left keys, AltGr as right Alt.
    const auto m = e.modifiers();
    winapi::TModifierState s;
    s.leftCtrl = m.testFlag(Qt::ControlModifier);
    s.leftAlt = m.testFlag(Qt::AltModifier);
    s.rightAlt = m.testFlag(Qt::GroupSwitchModifier);
    return s;
}

// The order of the tests decides when several fit: an image inside a link counts as a link, and
// selected text in an editable field counts as a control.
std::uint32_t MenuKind(const QWebEngineContextMenuRequest* r)
{
    if (!r)
        return winapi::CONTEXT_MENU_DEFAULT;
    if (!r->linkUrl().isEmpty())
        return winapi::CONTEXT_MENU_ANCHOR;
    if (r->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage)
        return winapi::CONTEXT_MENU_IMAGE;
    if (r->isContentEditable())
        return winapi::CONTEXT_MENU_CONTROL;
    if (!r->selectedText().isEmpty())
        return winapi::CONTEXT_MENU_TEXTSELECT;
    return winapi::CONTEXT_MENU_DEFAULT;
}

// Turns text into a JavaScript string literal, quotes included. QJsonDocument wants an array or
// object at the top, so the text goes into a one-element array and the brackets are cut off again:
// a"b becomes ["a\"b"] and then "a\"b".
QString JsString(const QString& s)
{
    const QByteArray json = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

// The page answers navigation and script dialogs through the control's host callbacks.
class TWebBrowseEx::Page : public QWebEnginePage {
public:
    explicit Page(TWebBrowseEx* view) : QWebEnginePage(view), FView(view)
    {
        // Each load gets a fresh allowance of dialogs.
        connect(this, &QWebEnginePage::loadStarted, this, [this] { FDialogs = 0; });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Pages never reach local files.
        if (url.isLocalFile() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
            return false;
        // Only main-frame addresses go to the host. FTranslated holds the address this page is
        // itself about to load, so that request passes without being translated again.
        if (isMainFrame && url != FTranslated) {
            winapi::TTranslatedUrl out;
            if (FView->TranslateUrl(U16(url.toString()), out) == winapi::kS_OK) {
                // Takes the characters up to the first NUL, so the host's answer has to be
                // terminated.
                const QUrl to(QString::fromStdU16String(std::u16string(out.chars.data())));
                if (to != url) {
                    // Load the translated address instead; it is not translated a second time.
                    FTranslated = to;
                    // Put off until control is back in the event loop, because the engine is still
                    // waiting for the answer to the current request.
                    QTimer::singleShot(0, this, [this, to] { setUrl(to); });
                    return false;
                }
            }
        }
        // The mark is used up here, so a later visit to the same address asks the host again.
        FTranslated.clear();
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

    void javaScriptAlert(const QUrl&, const QString& msg) override
    {
        if (!TakeDialog())
            return;
        std::int32_t result = 0;
        Modal(true);
        // The host may show the message itself and says so with kS_OK; any other answer brings up
        // the program's own box. The window is modal around either one.
        if (FView->ShowMessage(FView->Handle(), U16(msg), U16(Caption()), kMbOkExclamation, u"", 0, result) !=
            winapi::kS_OK)
            platform::MessageBox(FView, msg, Caption(), platform::MsgIcon::Warning);
        Modal(false);
    }

    // Also asked before the page is left, when it has an unload handler; once the page has had its
    // dialogs, that question is answered "leave", so the user's navigation still happens.
    bool javaScriptConfirm(const QUrl&, const QString& msg) override
    {
        // Qt sends the leave-page question through this same call, so it can only be told apart by
        // its text. The string has to match Qt's own source text and translation context exactly;
        // any other question past the limit is answered "no".
        if (!TakeDialog())
            return msg ==
                QCoreApplication::translate("QWebEnginePage",
                                            "Are you sure you want to leave this page? "
                                            "Changes that you made may not be saved.");
        std::int32_t result = 0;
        Modal(true);
        bool ok;
        // `result` counts only when the host answered kS_OK, and then only the OK button means
        // yes.
        if (FView->ShowMessage(FView->Handle(), U16(msg), U16(Caption()), kMbOkCancelQuestion, u"", 0,
                               result) == winapi::kS_OK)
            ok = result == kIdOk;
        else
            ok = platform::MessageBox(FView, msg, Caption(), platform::MsgIcon::Question,
                                      platform::MsgButtons::YesNo) == platform::MsgResult::Yes;
        Modal(false);
        return ok;
    }

    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override
    {
        // Prompts count against the same allowance but go to Qt's own input box, not to the host.
        // A dropped one returns false, as if cancelled.
        return TakeDialog() && QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
    }

private:
    // A page may ask a few questions per load; one that keeps asking (an alert in a loop) would
    // hold the window in modal boxes for good, so the rest of that load's dialogs are dropped.
    static constexpr int kDialogsPerLoad = 3;
    bool TakeDialog()
    {
        // With a limit of 3, the counts 0, 1 and 2 let a dialog through and the fourth is refused
        // until loadStarted sets the count back.
        if (FDialogs >= kDialogsPerLoad)
            return false;
        ++FDialogs;
        return true;
    }

    static QString Caption() { return QCoreApplication::applicationName(); }
    // EnableModeless takes the opposite sense: entering a modal box passes false.
    void Modal(bool entering) { FView->EnableModeless(!entering); }

    TWebBrowseEx* FView;
    // Empty except between refusing an address and loading its translation.
    QUrl FTranslated;
    int FDialogs = 0;
};

TWebBrowseEx::TWebBrowseEx(QWidget* parent)
    : QWebEngineView(parent), winapi::TDocHostHandler<QObject*>(this), FPage(new Page(this))
{
    setPage(FPage);
    auto* s = FPage->settings();
    // Pages may not read local files, run plug-ins, pop up windows on their own, hand unknown
    // schemes to the desktop, nor take the keyboard focus from the calculator fields.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // A page that cannot load leaves the pane blank, not an engine error page.
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

    connect(FPage, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& r) { OpenNewWindow(r.requestedUrl()); });
    // The result is ignored: a failed load also counts as having a document, so WriteDocument does
    // not open a blank page first.
    connect(FPage, &QWebEnginePage::loadFinished, this, [this](bool) {
        FHasDocument = true;
        UpdateUI();
    });
    connect(FPage, &QWebEnginePage::selectionChanged, this, [this] { UpdateUI(); });

    // Children that exist by now are picked up here, later ones in event(). Meeting one twice does
    // no harm, as Qt only moves a filter that is already installed.
    for (QObject* c : children())
        WatchChild(c);
    ApplyHostInfo();
}

TWebBrowseEx::~TWebBrowseEx() = default;

void TWebBrowseEx::SetUserInterfaceOptions(TUserInterfaceOptions v)
{
    // The options have to be stored first, because ApplyHostInfo works from the flags the host
    // reports.
    winapi::TDocHostHandler<QObject*>::SetUserInterfaceOptions(v);
    ApplyHostInfo(); // the engine asks for the host info again
}

void TWebBrowseEx::Navigate(const QString& url) { setUrl(QUrl(url)); }

// Repacks the Qt event as a Windows-style message, so that the overload taking a TMsg can apply
// its key rules to it.
bool TWebBrowseEx::IsDisabledShortcut(const QKeyEvent& e)
{
    winapi::TMsg msg;
    msg.hwnd = Handle();
    msg.message = e.type() == QEvent::KeyPress ? winapi::WM_KEYDOWN : 0x101;
    msg.wParam = VirtualKey(e);
    return IsDisabledShortcut(msg, Modifiers(e));
}

void TWebBrowseEx::WriteDocument(const QString& html)
{
    // The first write on a new control has no document yet, so it opens a blank page and waits,
    // running a nested event loop.
    if (!FHasDocument)
        OpenBlankPage();
    // open/close empties the document; the text is then written into the fresh one.
    QString code = QStringLiteral("document.open();");
    if (!html.isEmpty())
        code += QStringLiteral("document.write(%1);").arg(JsString(html));
    code += QStringLiteral("document.close();");
    // Runs asynchronously: the text is not yet in the page when this returns. The application
    // world shares the document with the page but not its script variables.
    FPage->runJavaScript(code, QWebEngineScript::ApplicationWorld);
}

void TWebBrowseEx::OpenBlankPage(bool noWait)
{
    setUrl(QUrl(QStringLiteral("about:blank")));
    if (noWait)
        return;
    // Handlers running inside the loop may delete this view, so the member is touched afterwards
    // only if the pointer is still set.
    QPointer<TWebBrowseEx> self(this);
    QEventLoop loop;
    connect(FPage, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    // If the render process dies, loadFinished may not come, and the loop would wait for good
    // without this. The destroyed signal below covers deletion of the view in the same way.
    connect(FPage, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    if (self)
        FHasDocument = true;
}

void TWebBrowseEx::ApplyHostInfo()
{
    winapi::TDOCHOSTUIINFO info;
    GetHostInfo(info);
    // Kept for OpenNewWindow, which runs later from a signal.
    FAppliedFlags = info.dwFlags;
    const std::uint32_t f = info.dwFlags;

    FPage->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, !(f & kFlagNoScrollBars));

    const bool border = !(f & kFlagNo3DBorder);
    if (border != F3DBorder || !layout()) {
        F3DBorder = border;
        const int m = border ? kBorderWidth : 0;
        // The margins keep the page clear of the frame that paintEvent draws there: 2 pixels on
        // each side with a border, none without.
        setContentsMargins(m, m, m, m);
        update();
    }

    // Text selection and the block Enter inserts in editable content live in the page itself.
    QString source;
    // Falls back to the root element for a document without a head.
    if (f & kFlagDisableTextSelect)
        source +=
            QStringLiteral("(function(){var s=document.createElement('style');"
                           "s.textContent='*{-webkit-user-select:none!important;user-select:none!important}';"
                           "(document.head||document.documentElement).appendChild(s);})();");
    source += QStringLiteral("document.execCommand('defaultParagraphSeparator',false,'%1');")
                  .arg((f & winapi::kHostFlagDivOnEnter) ? QStringLiteral("div") : QStringLiteral("p"));
    auto& scripts = FPage->scripts();
    // Removes the earlier script first; otherwise both would run on the next page and the old
    // flags would still have an effect.
    for (const QWebEngineScript& old : scripts.find(kScriptName))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(source);
    scripts.insert(script);
    // The collection acts only on pages loaded from now on, so a document that is already open
    // gets the script directly.
    if (FHasDocument)
        FPage->runJavaScript(source, QWebEngineScript::ApplicationWorld);
}

void TWebBrowseEx::UpdateBackground()
{
    // Before and without a page the pane shows its parent's colour.
    const QWidget* p = parentWidget();
    const QColor c = p ? p->palette().color(p->backgroundRole()) : palette().color(QPalette::Window);
    // Skips the call when nothing changed, since this runs on every show and palette change.
    if (FPage->backgroundColor() != c)
        FPage->setBackgroundColor(c);
}

void TWebBrowseEx::WatchChild(QObject* child)
{
    // Focus and key events go to the engine's child widgets and not to this view, hence the
    // filter. A ChildAdded event can arrive while the child is still being built, so nothing
    // beyond its being a widget is relied on.
    if (child && child->isWidgetType())
        child->installEventFilter(this);
}

// effectiveWinId gives the handle of the nearest native window without forcing one to be made for
// this widget.
std::uintptr_t TWebBrowseEx::Handle() { return static_cast<std::uintptr_t>(effectiveWinId()); }

void TWebBrowseEx::OpenNewWindow(const QUrl& url)
{
    // No window inside the program: the default browser gets it, or this pane when asked to.
    if (FAppliedFlags & kFlagSameWindowNavigation) {
        // Addresses with other schemes are dropped without a message.
        if (platform::IsWebScheme(url))
            setUrl(url);
        return;
    }
    platform::OpenWebAddress(url);
}

void TWebBrowseEx::OpenHelpFile(const std::u16string& file)
{
    const QString name = QString::fromStdU16String(file);
    // A relative name is looked up in the program's folder; an absolute one is used as it stands.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(platform::ProgramDir()).absoluteFilePath(name)));
}

void TWebBrowseEx::contextMenuEvent(QContextMenuEvent* e)
{
    QWebEngineContextMenuRequest* req = lastContextMenuRequest();
    const winapi::TPoint pt{e->globalPos().x(), e->globalPos().y()};
    // The host gets the position in screen coordinates. Any answer but kS_OK leaves the menu to
    // Qt.
    if (ShowContextMenu(MenuKind(req), &pt, nullptr, req) == winapi::kS_OK) {
        e->accept(); // the host took care of the menu
        return;
    }
    QWebEngineView::contextMenuEvent(e);
}

bool TWebBrowseEx::eventFilter(QObject* watched, QEvent* e)
{
    if (watched->parent() == this) {
        switch (e->type()) {
        case QEvent::FocusIn:
            // Activation is reported before the UI is shown; FocusOut undoes the two in reverse
            // order.
            OnDocWindowActivate(true);
            ShowUI(kDocHostUiTypeBrowse, nullptr, nullptr, nullptr, nullptr);
            break;
        case QEvent::FocusOut:
            HideUI();
            OnDocWindowActivate(false);
            break;
        // Accepting this event makes Qt deliver the key as an ordinary KeyPress instead of firing
        // a shortcut. Shift is left out of `mods`, so capitals count as typed text, while Ctrl+C
        // does not.
        case QEvent::ShortcutOverride: {
            // Enter and typed characters belong to the page, not to the window's shortcuts.
            auto* k = static_cast<QKeyEvent*>(e);
            const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (winapi::KeyDownNotifyAnswer(static_cast<std::uint32_t>(VirtualKey(*k)), 1) == 0 ||
                (!k->text().isEmpty() && k->text().at(0).isPrint() && !mods &&
                 winapi::DialogCodeAnswer(0) & winapi::DLGC_WANTCHARS))
                e->accept();
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            winapi::TMsg msg{Handle(), winapi::WM_KEYDOWN, VirtualKey(*k), 0};
            // Returning true keeps the key from the engine.
            if (TranslateAccelerator(&msg, nullptr, 0) == winapi::kS_OK)
                return true; // the host handled the key
            // F1 gets here only when the host did not take it as an accelerator. ShowHelp is
            // handed a callback that opens the help file; unless it answers kS_OK, the page gets
            // the key.
            if (k->key() == Qt::Key_F1) {
                winapi::TPoint pt;
                winapi::TUnknown hit = nullptr;
                const auto r = ShowHelp(Handle(), u"", 0, 0, pt, hit,
                                        [this](std::uintptr_t, const std::u16string& f, std::int32_t,
                                               std::int32_t) { OpenHelpFile(f); });
                if (r == winapi::kS_OK)
                    return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWebEngineView::eventFilter(watched, e);
}

bool TWebBrowseEx::event(QEvent* e)
{
    // The engine may add its widgets after the constructor has run, and they need the filter too.
    if (e->type() == QEvent::ChildAdded)
        WatchChild(static_cast<QChildEvent*>(e)->child());
    return QWebEngineView::event(e);
}

void TWebBrowseEx::resizeEvent(QResizeEvent* e)
{
    QWebEngineView::resizeEvent(e);
    // The host is told the whole widget's area, border included.
    const winapi::TRect r{0, 0, width(), height()};
    ResizeBorder(&r, nullptr, true);
}

void TWebBrowseEx::paintEvent(QPaintEvent* e)
{
    // The frame goes on after the base class has painted, in the strip the contents margins keep
    // free.
    QWebEngineView::paintEvent(e);
    if (!F3DBorder)
        return;
    QPainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    opt.rect = rect();
    opt.lineWidth = kBorderWidth;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    opt.frameShape = QFrame::StyledPanel;
    style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
}

void TWebBrowseEx::changeEvent(QEvent* e)
{
    // The base class handles the change first, so the window state and palette read below are up
    // to date.
    QWebEngineView::changeEvent(e);
    if (e->type() == QEvent::ActivationChange)
        OnFrameWindowActivate(isActiveWindow());
    else if (e->type() == QEvent::ParentChange || e->type() == QEvent::PaletteChange)
        UpdateBackground();
}

void TWebBrowseEx::showEvent(QShowEvent* e)
{
    // Set before the base class shows the view, so the pane does not appear in another colour
    // first.
    UpdateBackground();
    QWebEngineView::showEvent(e);
}
