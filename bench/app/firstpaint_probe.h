#pragma once
class QWidget;
// Once `window` (or any child of it) has been painted for the first time, prints
// "<ms since the launcher's time stamp> <VmRSS kB>" and ends the process.
void ReportFirstPaint(QWidget* window, long long launchNs);
