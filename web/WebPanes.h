#pragma once
// The contract between the program and its web panes module (talvex_web). The module holds
// everything that needs the web engine; the program loads it after its window's first paint and
// calls the one entry point below. Both sides are built from the same tree.
#include <QString>

class QObject;
class QWidget;
class TWebBrowseEx;

// Raised whenever TWebPanesRequest changes, so a module from another build is refused.
inline constexpr int kWebPanesAbi = 2;

struct TWebPanesRequest {
    // In: the panels the panes fill and the pages they open. The panes show no context menu.
    QWidget* topPanel = nullptr;
    QWidget* rightPanel = nullptr;
    QString topAddress;
    QString rightAddress;
    // Out: the panes, owned by their panels.
    TWebBrowseEx* top = nullptr;
    TWebBrowseEx* right = nullptr;
};

// Exported by the module under this name; answers false (and does nothing) for another abi.
using TStartWebPanesFn = bool (*)(int abi, TWebPanesRequest* request);
inline constexpr char kStartWebPanesSymbol[] = "TalvexStartWebPanes";
