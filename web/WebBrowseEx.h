#pragma once
// The embedded web browser of the program: a QWebEngineView that answers the host callbacks
// (each with a preset answer an event may change) and applies the host flags to the engine
// where the engine has the same notion.
#include "winapi/BrowserHost.h"

#include <QString>
#include <QWebEngineView>
#include <cstdint>

class QKeyEvent;

using winapi::TEnterMode;
using winapi::TUserInterfaceOption;
using winapi::TUserInterfaceOptions;

class TWebBrowseEx : public QWebEngineView, public winapi::TDocHostHandler<QObject*> {
    Q_OBJECT
public:
    explicit TWebBrowseEx(QWidget* parent = nullptr);
    ~TWebBrowseEx() override;

    // Stores the set, recomputes HostFlags and makes the engine ask for the host info again.
    void SetUserInterfaceOptions(TUserInterfaceOptions v) override;

    // Navigates to an address given as text.
    void Navigate(const QString& url);

    // The Ctrl-shortcut check for a Qt key event (left/right keys as far as the platform tells).
    using winapi::TDocHostHandler<QObject*>::IsDisabledShortcut;
    bool IsDisabledShortcut(const QKeyEvent& e);

    // Replaces the document's content with `html` (nothing written for an empty text). Opens a
    // blank page first, and waits for it, when there is no document yet.
    virtual void WriteDocument(const QString& html);
    // Navigates to about:blank; unless `noWait`, runs the event loop until it has loaded.
    void OpenBlankPage(bool noWait = false);
    bool HasDocument() const { return FHasDocument; }

    // The host-info flags the engine was last configured from (what GetHostInfo answered).
    std::uint32_t AppliedHostInfoFlags() const { return FAppliedFlags; }
    // Whether the sunken 3-D border is drawn.
    bool Has3DBorder() const { return F3DBorder; }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    class Page;
    friend class Page;

    void ApplyHostInfo();
    void UpdateBackground();
    void WatchChild(QObject* child);
    std::uintptr_t Handle();
    void OpenNewWindow(const QUrl& url);
    void OpenHelpFile(const std::u16string& file);

    Page* FPage = nullptr;
    std::uint32_t FAppliedFlags = 0;
    bool F3DBorder = true;
    bool FHasDocument = false;
};
