#pragma once
#include <functional>

class QWidget;
class TfrmMain;

// The program: unit start-up, the application object, its options (read here once), the two
// windows and the message loop; with --ledger-window the payroll ledger window alone instead.
// `onMainWindow` runs once the main window exists, before it is shown, and `onLedgerWindow` in
// its place for the ledger window alone (the e2e probe uses them).
int RunTalvex(int argc, char** argv, const std::function<void(TfrmMain&)>& onMainWindow = {},
              const std::function<void(QWidget&)>& onLedgerWindow = {});
