#pragma once
// Comprehensive income besides wages: the tax withheld on one payment for labour (劳务报酬),
// author's fees (稿酬) or royalties (特许权使用费), and the annual settlement (年度汇算) of a
// year's comprehensive income, each on a tab of its own, in exact cents; and the one-off incomes
// taxed on their own (OneOffIncomeTab).
#include "app/pages/Page.h"
#include "core/ComprehensiveIncome.h"

class QComboBox;
class QLabel;
class QTabWidget;
class TButtonEdit;
class TEditEx;

class ComprehensiveIncomePage : public Page {
    Q_OBJECT
public:
    ComprehensiveIncomePage(QWidget* parent, const PageContext& context);

    // The figures as the fields give them now.
    const iit::PaymentTax& payment() const { return FPayment; }
    const iit::AnnualSettlement& settlement() const { return FSettlement; }

private:
    void buildPaymentTab(QWidget* tab);
    void buildSettlementTab(QWidget* tab);
    void recomputePayment();
    void recomputeSettlement();
    // A money figure of the settlement by its result row.
    iit::Cents figure(int result) const;
    void copyPayment(QWidget* from);
    void copySettlement(QWidget* from);

    QTabWidget* tabs;

    QComboBox* kindBox;
    TEditEx* paymentEdit;
    TButtonEdit* expenseEdit;
    TButtonEdit* paymentIncomeEdit;
    TButtonEdit* paymentRateEdit;
    TButtonEdit* paymentQuickEdit;
    TButtonEdit* paymentTaxEdit;
    iit::PaymentTax FPayment;

    // The settlement's inputs and results, in the order of their rows.
    enum SettlementInput {
        kWages,
        kLabour,
        kAuthor,
        kRoyalty,
        kBonus,
        kSpecial,
        kAdditional,
        kOther,
        kPension,
        kPrepaid,
        kSettlementInputs
    };
    enum SettlementResult {
        kIncome,
        kIncomeAmount,
        kDeductions,
        kTaxable,
        kRate,
        kQuick,
        kTax,
        kBonusTax,
        kBalance,
        kSettlementResults
    };
    TEditEx* settlementEdits[kSettlementInputs] = {};
    QLabel* settlementCaptions[kSettlementInputs] = {};
    QComboBox* bonusMethodBox;
    TButtonEdit* resultEdits[kSettlementResults] = {};
    QLabel* resultCaptions[kSettlementResults] = {};
    QLabel* filingLabel;
    iit::AnnualSettlement FSettlement;
};
