#pragma once
// The main window as screen readers and the keyboard meet it: a name for every field, box and
// button, and a Tab order that reads each page top to bottom before the navigation column.
class TfrmMain;

// Run once, after the window's controls are built. Changes nothing on screen.
void MakeMainWindowAccessible(TfrmMain& form);

// The same for the withholding page, which is built when it is first shown.
void MakeWithholdingPageAccessible(TfrmMain& form);
