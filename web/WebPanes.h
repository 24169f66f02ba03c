#pragma once
// The contract between the program and its web panes module (talvex_web). The module holds
// everything that needs the web engine; the program loads it after its window's first paint and
// calls the one entry point below. Both sides are built from the same tree.
#include "winapi/BrowserHost.h"

#include <QString>
#include <cstdint>
#include <functional>

class QObject;
class QWidget;
class TWebBrowseEx;

// Raised whenever TWebPanesRequest changes, so a module from another build is refused.
inline constexpr int kWebPanesAbi = 1;

struct TWebPanesRequest {
    // In: the panels the panes fill, the pages they open and the host's context-menu handler.
    QWidget* topPanel = nullptr;
    QWidget* rightPanel = nullptr;
    QString topAddress;
    QString rightAddress;
    std::function<void(QObject* sender, std::uint32_t dwID, const winapi::TPoint* ppt,
                       winapi::TUnknown target, winapi::TUnknown context, winapi::HRESULT& result)>
        onShowContextMenu;
    // Out: the panes, owned by their panels.
    TWebBrowseEx* top = nullptr;
    TWebBrowseEx* right = nullptr;
};

// Exported by the module under this name; answers false (and does nothing) for another abi.
using TStartWebPanesFn = bool (*)(int abi, TWebPanesRequest* request);
inline constexpr char kStartWebPanesSymbol[] = "TalvexStartWebPanes";
