#pragma once
// 缴费规则…: a city's contribution rules as the payroll run uses them, one table per fund with
// every period (from, floor, ceiling, each side's rate, rounding, source), the one in force in
// the month shown in bold, and its sources as links to the notices.
#include <QDialog>
#include <QString>

namespace ledger {
struct YearMonth;
} // namespace ledger
namespace payrun { // (moc does not read the C++20 headers the rules' own header includes)
class ContributionRules;
using Month = ledger::YearMonth;
} // namespace payrun

class ContributionRulesDialog : public QDialog {
public:
    ContributionRulesDialog(QWidget* owner, const payrun::ContributionRules& rules, const QString& city,
                            payrun::Month month);
};

// The rules as the program reads them: the file shipped beside it, with the user's own file
// ($XDG_CONFIG_HOME/Talvex/contribution-rules.json) over it. Throws payrun::RulesError.
payrun::ContributionRules ProgramContributionRules();

// A source as rich text: its web addresses as links, the rest as plain text.
QString SourceWithLinks(const QString& source);
