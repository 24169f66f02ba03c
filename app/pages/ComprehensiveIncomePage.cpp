// Every field recomputes its own tab at once; a copy puts the tab's captions and figures on the
// clipboard, a row each, tab-separated, as a spreadsheet takes them.
#include "app/pages/ComprehensiveIncomePage.h"

#include "app/pages/OneOffIncomeTab.h"
#include "app/pages/PageKit.h"
#include "platform/Align.h"
#include "platform/Dialogs.h"
#include "platform/Skin.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <exception>

ComprehensiveIncomePage::ComprehensiveIncomePage(QWidget* parent, const PageContext& context)
    : Page(parent, context, "tsComprehensiveIncome", QStringLiteral("劳务报酬及年度汇算"))
{
    auto* aligner = new platform::ChildAligner(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pgComprehensiveIncome"));
    tabs->setGeometry(8, 4, 388, 408);
    aligner->SetAnchors(tabs, platform::akLeft | platform::akTop | platform::akRight | platform::akBottom);

    auto* paymentTab = new QWidget;
    paymentTab->setObjectName(QStringLiteral("tsPayment"));
    auto* settlementTab = new QWidget;
    settlementTab->setObjectName(QStringLiteral("tsSettlement"));
    tabs->addTab(paymentTab, QStringLiteral("劳务报酬等预扣"));
    tabs->addTab(settlementTab, QStringLiteral("年度汇算"));
    tabs->addTab(new OneOffIncomeTab, QStringLiteral("一次性收入等"));
    buildPaymentTab(paymentTab);
    buildSettlementTab(settlementTab);
    recomputePayment();
    recomputeSettlement();
}

void ComprehensiveIncomePage::buildPaymentTab(QWidget* tab)
{
    using namespace pagekit;
    const int captionRight = 110;
    const QRect column(114, 0, 250, 24);
    auto top = [](int row) { return 14 + 34 * row; };

    QLabel* kindLabel = RightCaption(tab, "lblPaymentKind", QStringLiteral("所得项目"), captionRight, top(0));
    kindBox = ChoiceBox(tab, "cbPaymentKind", column.translated(0, top(0)),
                        {QStringLiteral("劳务报酬"), QStringLiteral("稿酬"), QStringLiteral("特许权使用费")},
                        kindLabel);
    connect(kindBox, &QComboBox::currentIndexChanged, this, &ComprehensiveIncomePage::recomputePayment);

    QLabel* amountLabel = RightCaption(tab, "lblPayment", QStringLiteral("每次收入"), captionRight, top(1));
    paymentEdit = NumberField<TEditEx>(tab, "edtPayment", column.translated(0, top(1)), kWithholdingField);
    paymentEdit->SetText(QStringLiteral("0.00"));
    amountLabel->setBuddy(paymentEdit);
    connect(paymentEdit, &TEditEx::changed, this, &ComprehensiveIncomePage::recomputePayment);

    const struct {
        const char* caption;
        const char* label;
        const char* edit;
        TButtonEdit** field;
    } results[] = {
        {"减除费用", "lblPaymentExpense", "edtPaymentExpense", &expenseEdit},
        {"收入额", "lblPaymentIncomeAmount", "edtPaymentIncomeAmount", &paymentIncomeEdit},
        {"税率", "lblPaymentRate", "edtPaymentRate", &paymentRateEdit},
        {"速算扣除数", "lblPaymentQuickDeduction", "edtPaymentQuickDeduction", &paymentQuickEdit},
        {"应扣缴税额", "lblPaymentTax", "edtPaymentTax", &paymentTaxEdit},
    };
    int row = 2;
    for (const auto& r : results) {
        QLabel* label = RightCaption(tab, r.label, QString::fromUtf8(r.caption), captionRight, top(row));
        *r.field = ResultField(tab, r.edit, column.translated(0, top(row)), kSettlementResultField);
        AddCopyButton(*r.field);
        label->setBuddy(*r.field);
        ++row;
    }
    Label(tab, "lblPaymentNote",
          QStringLiteral(
              "每次收入不超过4,000元的，减除费用800元；超过的，减除20%。\n稿酬的收入额减按70%计算。"),
          {20, top(row) + 4});

    QPushButton* copy = CopyButton(tab, "btnCopyPayment", {282, top(row) + 44, 82, 26});
    connect(copy, &QPushButton::clicked, this,
            [this, copy] { pagekit::Guarded(this, [&] { copyPayment(copy); }); });
}

void ComprehensiveIncomePage::buildSettlementTab(QWidget* tab)
{
    using namespace pagekit;
    auto top = [](int row) { return 8 + 30 * row; };
    // Inputs on the left, the working on the right.
    const int leftRight = 92;
    const QRect left(96, 0, 96, 24);
    const int rightRight = 272;
    const QRect right(276, 0, 96, 24);

    const struct {
        const char* caption;
        const char* label;
        const char* edit;
    } inputs[kSettlementInputs] = {
        {"工资薪金", "lblAnnualWages", "edtAnnualWages"},
        {"劳务报酬", "lblAnnualLabour", "edtAnnualLabour"},
        {"稿酬", "lblAnnualAuthor", "edtAnnualAuthor"},
        {"特许权使用费", "lblAnnualRoyalty", "edtAnnualRoyalty"},
        {"全年一次性奖金", "lblAnnualBonus", "edtAnnualBonus"},
        {"专项扣除", "lblAnnualInsurance", "edtAnnualInsurance"},
        {"专项附加扣除", "lblAnnualAdditional", "edtAnnualAdditional"},
        {"其他扣除", "lblAnnualOther", "edtAnnualOther"},
        {"个人养老金", "lblAnnualPension", "edtAnnualPension"},
        {"已预缴税额", "lblAnnualPrepaid", "edtAnnualPrepaid"},
    };
    int row = 0;
    for (int i = 0; i < kSettlementInputs; ++i) {
        if (i == kSpecial) {
            // The bonus's way of taxing sits under the bonus.
            QLabel* methodLabel = RightCaption(tab, "lblAnnualBonusMethod", QStringLiteral("奖金计税方式"),
                                               leftRight, top(row));
            bonusMethodBox =
                ChoiceBox(tab, "cbAnnualBonusMethod", left.translated(0, top(row)),
                          {QStringLiteral("单独计税"), QStringLiteral("并入综合所得")}, methodLabel);
            connect(bonusMethodBox, &QComboBox::currentIndexChanged, this,
                    &ComprehensiveIncomePage::recomputeSettlement);
            ++row;
        }
        settlementCaptions[i] =
            RightCaption(tab, inputs[i].label, QString::fromUtf8(inputs[i].caption), leftRight, top(row));
        TEditEx* edit =
            NumberField<TEditEx>(tab, inputs[i].edit, left.translated(0, top(row)), kWithholdingField);
        edit->SetText(QStringLiteral("0.00"));
        settlementCaptions[i]->setBuddy(edit);
        connect(edit, &TEditEx::changed, this, &ComprehensiveIncomePage::recomputeSettlement);
        settlementEdits[i] = edit;
        ++row;
    }
    settlementEdits[kPension]->setToolTip(QStringLiteral("全年缴存额，扣除时以12,000元为限"));
    settlementEdits[kPrepaid]->setToolTip(QStringLiteral("综合所得已预扣预缴的税额"));

    const struct {
        const char* caption;
        const char* label;
        const char* edit;
    } results[kSettlementResults] = {
        {"收入合计", "lblAnnualIncome", "edtAnnualIncome"},
        {"收入额", "lblAnnualIncomeAmount", "edtAnnualIncomeAmount"},
        {"扣除合计", "lblAnnualDeductions", "edtAnnualDeductions"},
        {"应纳税所得额", "lblAnnualTaxable", "edtAnnualTaxable"},
        {"税率", "lblAnnualRate", "edtAnnualRate"},
        {"速算扣除数", "lblAnnualQuickDeduction", "edtAnnualQuickDeduction"},
        {"应纳税额", "lblAnnualTax", "edtAnnualTax"},
        {"奖金单独计税", "lblAnnualBonusTax", "edtAnnualBonusTax"},
        {"应补(退)税额", "lblAnnualBalance", "edtAnnualBalance"},
    };
    for (int i = 0; i < kSettlementResults; ++i) {
        resultCaptions[i] =
            RightCaption(tab, results[i].label, QString::fromUtf8(results[i].caption), rightRight, top(i));
        resultEdits[i] =
            ResultField(tab, results[i].edit, right.translated(0, top(i)), kSettlementResultField);
        resultCaptions[i]->setBuddy(resultEdits[i]);
    }
    resultEdits[kIncome]->setToolTip(
        QStringLiteral("工资、劳务报酬、稿酬、特许权使用费及并入的奖金，未减费用"));
    resultEdits[kDeductions]->setToolTip(QStringLiteral("60,000元减除费用及各项扣除"));
    resultEdits[kBalance]->setToolTip(QStringLiteral("应纳税额减已预缴税额：正数应补，负数应退"));

    filingLabel = Label(tab, "lblAnnualFiling", QString(), {200, top(kSettlementResults) + 6});
    QFont bold = filingLabel->font();
    bold.setBold(true);
    filingLabel->setFont(bold);

    QPushButton* copy = CopyButton(tab, "btnCopyAnnual", right.translated(0, top(kSettlementResults + 1)));
    copy->resize(96, 26);
    connect(copy, &QPushButton::clicked, this,
            [this, copy] { pagekit::Guarded(this, [&] { copySettlement(copy); }); });
}

void ComprehensiveIncomePage::recomputePayment()
{
    FPayment = iit::ComputePaymentTax(static_cast<iit::PaymentKind>(kindBox->currentIndex()),
                                      pagekit::FieldCents(*paymentEdit));
    expenseEdit->SetText(pagekit::MoneyText(FPayment.expense));
    paymentIncomeEdit->SetText(pagekit::MoneyText(FPayment.incomeAmount));
    paymentRateEdit->SetText(pagekit::RateText(FPayment.rate));
    paymentQuickEdit->SetText(pagekit::MoneyText(FPayment.quickDeduction));
    paymentTaxEdit->SetText(pagekit::MoneyText(FPayment.tax));
}

void ComprehensiveIncomePage::recomputeSettlement()
{
    const auto cents = [this](SettlementInput i) { return pagekit::FieldCents(*settlementEdits[i]); };
    iit::AnnualInput in;
    in.wages = cents(kWages);
    in.labour = cents(kLabour);
    in.author = cents(kAuthor);
    in.royalty = cents(kRoyalty);
    in.bonus = cents(kBonus);
    in.bonusMethod =
        bonusMethodBox->currentIndex() == 1 ? iit::BonusMethod::kCombined : iit::BonusMethod::kSeparate;
    in.special = cents(kSpecial);
    in.additional = cents(kAdditional);
    in.other = cents(kOther);
    in.pension = cents(kPension);
    in.prepaid = cents(kPrepaid);
    FSettlement = iit::ComputeAnnualSettlement(in);

    for (int i = 0; i < kSettlementResults; ++i)
        resultEdits[i]->SetText(i == kRate ? pagekit::RateText(FSettlement.rate)
                                           : pagekit::MoneyText(figure(i)));
    filingLabel->setText(QStringLiteral("汇算结果：") + pagekit::Text(iit::FilingText(FSettlement.filing)));
    filingLabel->adjustSize();
}

iit::Cents ComprehensiveIncomePage::figure(int result) const
{
    const iit::AnnualSettlement& s = FSettlement;
    switch (result) {
    case kIncome:
        return s.income;
    case kIncomeAmount:
        return s.incomeAmount;
    case kDeductions:
        return s.deductions;
    case kTaxable:
        return s.taxable;
    case kQuick:
        return s.quickDeduction;
    case kTax:
        return s.tax;
    case kBonusTax:
        return s.bonusTax;
    case kBalance:
        return s.balance;
    default:
        return 0; // the rate is a percent, not money
    }
}

void ComprehensiveIncomePage::copyPayment(QWidget* from)
{
    const iit::PaymentTax& p = FPayment;
    const QString text = pagekit::CopyRow(QStringLiteral("所得项目"), kindBox->currentText()) +
        pagekit::CopyRow(QStringLiteral("每次收入"), pagekit::PlainMoney(p.amount)) +
        pagekit::CopyRow(QStringLiteral("减除费用"), pagekit::PlainMoney(p.expense)) +
        pagekit::CopyRow(QStringLiteral("收入额"), pagekit::PlainMoney(p.incomeAmount)) +
        pagekit::CopyRow(QStringLiteral("税率"), pagekit::RateText(p.rate)) +
        pagekit::CopyRow(QStringLiteral("速算扣除数"), pagekit::PlainMoney(p.quickDeduction)) +
        pagekit::CopyRow(QStringLiteral("应扣缴税额"), pagekit::PlainMoney(p.tax));
    pagekit::CopyToClipboard(text);
    pagekit::TellCopied(from);
}

void ComprehensiveIncomePage::copySettlement(QWidget* from)
{
    QString text;
    for (int i = 0; i < kSettlementInputs; ++i) {
        text += pagekit::CopyRow(settlementCaptions[i]->text(),
                                 pagekit::PlainMoney(pagekit::FieldCents(*settlementEdits[i])));
        if (i == kBonus)
            text += pagekit::CopyRow(QStringLiteral("奖金计税方式"), bonusMethodBox->currentText());
    }
    for (int i = 0; i < kSettlementResults; ++i)
        text += pagekit::CopyRow(resultCaptions[i]->text(),
                                 i == kRate ? pagekit::RateText(FSettlement.rate)
                                            : pagekit::PlainMoney(figure(i)));
    text += pagekit::CopyRow(QStringLiteral("汇算结果"), pagekit::Text(iit::FilingText(FSettlement.filing)));
    pagekit::CopyToClipboard(text);
    pagekit::TellCopied(from);
}
