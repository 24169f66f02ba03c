// Web panes, vendor links and the update check.
#include "app/uFrmMain.h"

#include <QTimer>

void TfrmMain::BuildWebPanes()
{
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setSingleShot(true);
    Timer->setInterval(6000);
}

void TfrmMain::StartWebPanes() {}
void TfrmMain::btnWebClick(QObject*) {}
void TfrmMain::btnCalcClick(QObject*) {}
void TfrmMain::TimerTimer(QObject*) {}
