#pragma once
// What the program's command line asks for: read once as the program starts (Program.cpp) and
// handed down to what needs it, so that nothing else reads the program's arguments.
#include <QString>
#include <QStringList>

struct ProgramOptions {
    QString ledger; // --ledger FILE (or --ledger=FILE): the payroll ledger to open; empty for the default
    bool ledgerWindow = false; // --ledger-window: the payroll ledger window alone, no calculator
};

// The options among `arguments` (the program's own name first, as QCoreApplication gives them);
// the first --ledger counts, anything else is left alone.
ProgramOptions ReadProgramOptions(const QStringList& arguments);
