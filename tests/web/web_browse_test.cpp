/*
 * Drives TWebBrowseEx against the real web engine and checks its settings, document writing,
 * menus, script messages, navigation and keyboard filter. The engine answers asynchronously, so
 * the helpers run the event loop until a callback or signal arrives or a time limit passes.
 * Handlers are assigned straight to the view's On... members, and the tests compare both what a
 * handler was given and what its answer changed. Widgets and the engine need a QApplication before
 * the tests start.
 */
#include "web/WebBrowseEx.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

using namespace winapi;

namespace {

// An upper limit, not a fixed delay: a wait ends as soon as its condition holds, so a high value
// costs time only when something fails.
constexpr int kWaitMs = 30000;

QString PlainText(TWebBrowseEx& v)
{
    QString text;
    bool done = false;
    // The text comes back through a callback, so the wait below keeps events running until it has
    // been called. If it does not come in time, the result is empty.
    v.page()->toPlainText([&](const QString& t) {
        text = t;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, kWaitMs);
    return text;
}

bool WaitForText(TWebBrowseEx& v, const QString& expected)
{
    QString last;
    // Each poll asks the page again, because the document may still be loading or being rewritten.
    // The last answer is kept for the failure message.
    const bool ok = QTest::qWaitFor([&] { return (last = PlainText(v)) == expected; }, kWaitMs);
    if (!ok)
        ADD_FAILURE() << "page text: " << last.toStdString();
    return ok;
}

bool LoadHtml(TWebBrowseEx& v, const QString& html)
{
    // The spy is connected before the load starts, so the signal cannot be missed. The result says
    // that loading finished, not that it succeeded.
    QSignalSpy loaded(&v, &QWebEngineView::loadFinished);
    v.setHtml(html);
    return loaded.wait(kWaitMs);
}

QMenu* VisibleMenu()
{
    // Qt shows popup menus as top-level widgets, so searching those finds the engine's menu
    // without any access to the view's internals.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            return m;
    return nullptr;
}

// Replaces the program's message box while it lives: requests are recorded and answered with Ok at
// once, so no modal box blocks the test. The handler captures this, so the destructor has to
// remove it before boxes is gone.
struct BoxSeam {
    std::vector<platform::MessageBoxRequest> boxes;
    BoxSeam()
    {
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            return platform::MsgResult::Ok;
        });
    }
    ~BoxSeam() { platform::SetMessageBoxHandler({}); }
};

TEST(WebBrowseEx, DefaultsAndEngineSettings)
{
    TWebBrowseEx v;
    EXPECT_EQ(v.DisableCtrlShortcuts(), u"N");
    EXPECT_EQ(v.EnterModeOnEdit(), emFlagDiv);
    EXPECT_TRUE(v.UserInterfaceOptions().Empty());
    EXPECT_EQ(v.HostFlags(), 0u);
    // 0x100 is present even with no option chosen. It is added to the applied flags and does not
    // show in HostFlags.
    EXPECT_EQ(v.AppliedHostInfoFlags(), 0x100u);
    EXPECT_TRUE(v.Has3DBorder());
    auto* s = v.page()->settings();
    EXPECT_TRUE(s->testAttribute(QWebEngineSettings::ShowScrollBars));
    EXPECT_FALSE(s->testAttribute(QWebEngineSettings::PluginsEnabled));
    EXPECT_FALSE(s->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
    EXPECT_FALSE(s->testAttribute(QWebEngineSettings::ErrorPageEnabled));
    EXPECT_FALSE(s->testAttribute(QWebEngineSettings::FocusOnNavigationEnabled));
}

TEST(WebBrowseEx, HostFlagsReachTheEngine)
{
    TWebBrowseEx v;
    v.SetUserInterfaceOptions({DontUse3DBorders, DontUseScrollBars, EnableThemes});
    EXPECT_EQ(v.HostFlags(), 0x4000Cu);
    // The chosen options give 0x4000C, and adding the constant 0x100 makes 0x4010C.
    EXPECT_EQ(v.AppliedHostInfoFlags(), 0x4010Cu);
    EXPECT_FALSE(v.Has3DBorder());
    EXPECT_FALSE(v.page()->settings()->testAttribute(QWebEngineSettings::ShowScrollBars));
    EXPECT_EQ(v.contentsMargins(), QMargins());

    // What OnGetHostInfo changes is what the engine gets.
    v.OnGetHostInfo = [](QObject*, TDOCHOSTUIINFO& info) {
        // Clears the scroll bar flag on its way to the engine. The options still report 0x8, but
        // 0x108 without 0x8 is applied as 0x100, so the scroll bars come back.
        info.dwFlags &= ~0x8u;
        return kS_OK;
    };
    v.SetUserInterfaceOptions({DontUseScrollBars});
    EXPECT_EQ(v.HostFlags(), 0x8u);
    EXPECT_EQ(v.AppliedHostInfoFlags(), 0x100u);
    EXPECT_TRUE(v.page()->settings()->testAttribute(QWebEngineSettings::ShowScrollBars));
    EXPECT_TRUE(v.Has3DBorder());
}

TEST(WebBrowseEx, WriteDocumentReplacesAndEmptyTextClears)
{
    TWebBrowseEx v;
    EXPECT_FALSE(v.HasDocument());
    v.WriteDocument(QStringLiteral("<p>写入 \"quoted\" 'x'</p>"));
    EXPECT_TRUE(v.HasDocument()); // a blank page was opened first
    EXPECT_TRUE(WaitForText(v, QStringLiteral("写入 \"quoted\" 'x'")));
    // An empty string is written as a document of its own, so the earlier text must disappear.
    v.WriteDocument(QString());
    EXPECT_TRUE(WaitForText(v, QString()));
}

TEST(WebBrowseEx, RightClickMenuFollowsTheEventAnswer)
{
    QWidget host;
    host.resize(300, 200);
    auto* v = new TWebBrowseEx(&host);
    v->setGeometry(0, 0, 300, 200);
    host.show();
    // The window has to be on screen before clicks are sent, or the engine may not receive them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(
        LoadHtml(*v, QStringLiteral("<body style='margin:0'><div style='height:200px'>pane</div></body>")));

    auto rightClick = [&] {
        // The engine takes input in a child widget that the view names as its focus proxy, so a
        // click sent to the view itself could miss it.
        QWidget* target = v->focusProxy() ? v->focusProxy() : v;
        QTest::mouseClick(target, Qt::RightButton, {}, QPoint(50, 50));
    };

    // Without a handler the engine's own menu comes up.
    rightClick();
    EXPECT_TRUE(QTest::qWaitFor([] { return VisibleMenu() != nullptr; }, kWaitMs));
    if (QMenu* m = VisibleMenu())
        m->close();
    (void)QTest::qWaitFor([] { return VisibleMenu() == nullptr; }, kWaitMs);

    int calls = 0;
    // 99 is only a marker that shows whether the handler really wrote the menu kind.
    std::uint32_t kind = 99;
    v->OnShowContextMenu = [&](QObject* sender, std::uint32_t id, const TPoint* pt, TUnknown, TUnknown,
                               HRESULT& r) {
        EXPECT_EQ(sender, v);
        EXPECT_NE(pt, nullptr);
        kind = id;
        ++calls;
        r = kS_OK;
    };
    rightClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, kWaitMs));
    // A menu that stays away sends no signal, so the test waits a moment after the handler has
    // answered before it looks.
    QTest::qWait(300);
    EXPECT_EQ(VisibleMenu(), nullptr);
    EXPECT_EQ(kind, CONTEXT_MENU_DEFAULT);
}

TEST(WebBrowseEx, ScriptMessagesGoThroughShowMessage)
{
    BoxSeam seam;
    TWebBrowseEx v;
    ASSERT_TRUE(LoadHtml(v, QStringLiteral("<p>x</p>")));

    // No event: the program's own box shows the text.
    v.page()->runJavaScript(QStringLiteral("alert('提示一')"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seam.boxes.size() == 1; }, kWaitMs));
    EXPECT_EQ(seam.boxes[0].text, QStringLiteral("提示一"));
    EXPECT_EQ(seam.boxes[0].owner, &v);

    // The event answers S_OK: no box, and its result decides a confirm.
    std::vector<std::int32_t> types;
    std::vector<bool> modeless;
    // Called with false before a script box and with true after it, so two boxes give false, true,
    // false, true.
    v.OnEnableModeless = [&](QObject*, bool e) { modeless.push_back(e); };
    v.OnShowMessage = [&](QObject*, std::uintptr_t, const std::u16string& text, const std::u16string&,
                          std::int32_t type, const std::u16string&, std::int32_t, std::int32_t& res) {
        types.push_back(type);
        // Result 1 makes confirm return true. The alert gets 2, which has no effect on the script.
        res = text == u"yes?" ? 1 : 2;
        return kS_OK;
    };
    QVariant answer;
    // The script's value is that of its last expression, so answer receives what confirm returned,
    // and only after both boxes are done.
    v.page()->runJavaScript(QStringLiteral("alert('a'); confirm('yes?')"),
                            [&](const QVariant& r) { answer = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isValid(); }, kWaitMs));
    EXPECT_TRUE(answer.toBool());
    EXPECT_EQ(types, (std::vector<std::int32_t>{0x30, 0x21}));
    EXPECT_EQ(modeless, (std::vector<bool>{false, true, false, true}));
    // Still the one box from the first alert: the S_OK answers kept the two later messages away
    // from the program's own box.
    EXPECT_EQ(seam.boxes.size(), 1u);
}

TEST(WebBrowseEx, TranslateUrlRedirectsOnce)
{
    TWebBrowseEx v;
    int calls = 0;
    v.OnTranslateUrl = [&](QObject*, const std::u16string& in, std::u16string& out) {
        ++calls;
        if (in.find(u"first") != std::u16string::npos)
            out = u"data:text/html,<p>moved</p>";
        else
            out = u"data:text/html,<p>again</p>"; // would loop if translated again
    };
    v.Navigate(QStringLiteral("data:text/html,<p>first</p>"));
    // If the redirected address were translated too, the page would read "again" and the count
    // would be 2.
    EXPECT_TRUE(WaitForText(v, QStringLiteral("moved")));
    EXPECT_EQ(calls, 1);
}

TEST(WebBrowseEx, LocalFilesAndFailedLoadsLeaveThePaneBlank)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("secret.html"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<p>secret</p>");
    f.close();

    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    host.setPalette(pal);
    auto* v = new TWebBrowseEx(&host);
    host.show();
    // The page takes its background from the parent's palette, so a blank pane blends in with the
    // window around it.
    EXPECT_EQ(v->page()->backgroundColor(), QColor(0xF0, 0xF0, 0xF0));

    QSignalSpy loaded(v, &QWebEngineView::loadFinished);
    v->setUrl(QUrl::fromLocalFile(f.fileName()));
    // The test does not rely on a signal for a refused local file, so it waits a fixed second
    // before reading the page.
    QTest::qWait(1000);
    EXPECT_NE(PlainText(*v), QStringLiteral("secret"));

    // A closed port: no engine error page, just an empty document.
    QTcpServer probe;
    // Listening and closing again yields a port number on which nothing answers, so the connection
    // fails quickly and without outside network access.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    // Drops signals left from the local file attempt, so the one taken below belongs to the failed
    // connection.
    loaded.clear();
    v->Navigate(QStringLiteral("http://127.0.0.1:%1/ad/x.html").arg(port));
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_FALSE(loaded.takeFirst().at(0).toBool());
    EXPECT_EQ(PlainText(*v), QString());
}

TEST(WebBrowseEx, CtrlShortcutCheckForKeyEvents)
{
    TWebBrowseEx v;
    std::u16string masked;
    v.OnMaskedCtrlChar = [&](QObject*, char16_t c) { masked += c; };
    QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e"));
    QKeyEvent ctrlAltN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    QKeyEvent plainN(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
    QKeyEvent ctrlNUp(QEvent::KeyRelease, Qt::Key_N, Qt::ControlModifier);
    // The default list "N" blocks Ctrl+N on key press. With Alt added, without Ctrl or on release,
    // the same key passes.
    EXPECT_TRUE(v.IsDisabledShortcut(ctrlN));
    EXPECT_FALSE(v.IsDisabledShortcut(ctrlAltN));
    EXPECT_FALSE(v.IsDisabledShortcut(plainN));
    EXPECT_FALSE(v.IsDisabledShortcut(ctrlNUp));
    // Read after all four checks, so a single N proves that only the blocked press raised the
    // event.
    EXPECT_EQ(masked, u"N");
    // The list is case-sensitive: a lower-case n does not block Ctrl+N, which is looked up as N.
    v.SetDisableCtrlShortcuts(u"n");
    EXPECT_FALSE(v.IsDisabledShortcut(ctrlN));
}

} // namespace
