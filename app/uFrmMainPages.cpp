// Pages 1 to 4 of the main window.
#include "app/uFrmMain.h"

void TfrmMain::BuildPayrollPage() {}
void TfrmMain::BuildLateFeePage() {}
void TfrmMain::BuildDepreciationPage() {}
void TfrmMain::BuildSettingsPage() {}
void TfrmMain::FormShowPages() {}
