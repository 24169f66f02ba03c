#include "app/ProgramOptions.h"

ProgramOptions ReadProgramOptions(const QStringList& arguments)
{
    ProgramOptions options;
    bool ledgerGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--ledger-window")) {
            options.ledgerWindow = true;
        } else if (argument == QLatin1String("--ledger") && i + 1 < arguments.size()) {
            if (!ledgerGiven)
                options.ledger = arguments[i + 1];
            ledgerGiven = true;
            ++i; // a ledger named --ledger-window is a file, not the option
        } else if (argument.startsWith(QLatin1String("--ledger="))) {
            if (!ledgerGiven)
                options.ledger = argument.mid(9);
            ledgerGiven = true;
        }
    }
    return options;
}
