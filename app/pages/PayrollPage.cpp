// What recomputes what: a new base recomputes the checked funds' shares and everything after
// them; a new income only what follows the shares; a fund's box clears or recomputes that fund's
// shares; new rates recompute as a new base does. Each writes the shares fund by fund (personal,
// then company), then the income after the shares, the tax and the income after tax. The result
// fields have no change handlers, so those writes trigger nothing further.
#include "app/pages/PayrollPage.h"

#include "app/Rates.h"
#include "app/pages/PageKit.h"
#include "platform/Align.h"

#include <QCheckBox>

namespace {

struct FundNames {
    const char* label;
    const char* personal;
    const char* company;
    const char* box;
};
// Pension, medical, unemployment, housing fund: the order of every step.
constexpr FundNames kFundNames[calc::kFundCount] = {
    {"Label7", "edtGrYangLao", "edtQyYangLao", "chkYangLao"},
    {"Label8", "edtGrYiLiao", "edtQyYiLiao", "chkYiLiao"},
    {"Label9", "edtGrShiYe", "edtQyShiYe", "chkShiYe"},
    {"Label10", "edtGrZhuFang", "edtQyZhuFang", "chkZhuFang"},
};
constexpr int kBoxTops[calc::kFundCount] = {111, 153, 193, 233};

} // namespace

PayrollPage::PayrollPage(QWidget* parent, const PageContext& context)
    : Page(parent, context, "tsSJ", QStringLiteral("四金及个税计算")), rates(context.rates)
{
    using namespace pagekit;
    using platform::akLeft;
    using platform::akRight;
    using platform::akTop;
    auto* aligner = new platform::ChildAligner(this);
    const unsigned stretch = akLeft | akTop | akRight;
    const unsigned right = akTop | akRight;

    QLabel* incomeLabel = Label(this, "Label5", QStringLiteral("税前收入"), {26, 20});
    QLabel* baseLabel = Label(this, "Label6", QStringLiteral("四金基数"), {26, 60});
    incomeEdit = NumberField<TEditEx>(this, "edtSQSR", {80, 14, 296, 24}, kMoneyField);
    incomeEdit->SetText(QStringLiteral("0.00"));
    connect(incomeEdit, &TEditEx::changed, this, [this] { recompute(false); });
    baseEdit = NumberField<TEditEx>(this, "edtSJJS", {80, 54, 296, 24}, kMoneyField);
    baseEdit->SetText(QStringLiteral("0.00"));
    connect(baseEdit, &TEditEx::changed, this, [this] { recompute(true); });
    incomeLabel->setBuddy(incomeEdit);
    baseLabel->setBuddy(baseEdit);
    aligner->SetAnchors(incomeEdit, stretch);
    aligner->SetAnchors(baseEdit, stretch);

    const QLabel* personalColumn = Label(this, "Label11", QStringLiteral("个人应缴部分"), {80, 90});
    QLabel* companyColumn = Label(this, "Label12", QStringLiteral("企业应缴部分"), {211, 90});
    aligner->SetAnchors(companyColumn, right);

    for (int i = 0; i < calc::kFundCount; ++i) {
        const FundNames& names = kFundNames[i];
        const int top = 109 + 40 * i;
        const QLabel* row =
            Label(this, names.label, Text(kFunds[static_cast<std::size_t>(i)].caption), {14, top + 6});
        auto* personal =
            NumberField<TButtonEdit>(this, names.personal, {80, top, 111, 24}, kMoneyResultField);
        auto* company = NumberField<TButtonEdit>(this, names.company, {211, top, 111, 24}, kMoneyResultField);
        MakeResult(personal);
        MakeResult(company);
        aligner->SetAnchors(company, right);
        auto* box = new QCheckBox(QStringLiteral("计算"), this);
        box->setObjectName(QString::fromLatin1(names.box));
        box->setGeometry(334, kBoxTops[i], 42, 17);
        // White like the page: it shows through, whatever palette the skin hands the box.
        box->setAutoFillBackground(false);
        box->setChecked(true);
        aligner->SetAnchors(box, right);
        // Like a VCL check box, a change of state from code clicks too.
        connect(box, &QCheckBox::toggled, this, [this, i] { fundBoxClicked(i); });
        NameCell(personal, row, personalColumn->text());
        NameCell(company, row, companyColumn->text());
        NameCell(box, row, box->text());
        funds[static_cast<std::size_t>(i)] = {personal, company, box};
    }

    const struct {
        TButtonEdit** field;
        const char* name;
        const char* labelName;
        const char* caption;
        int top;
    } results[] = {
        {&afterDeductionsEdit, "edtKCSJ", "Label13", "扣除四金后", 269},
        {&taxEdit, "edtYJGS", "Label14", "应交个税", 309},
        {&afterTaxEdit, "edtSHSR", "Label15", "税后收入", 349},
    };
    QLabel* resultLabels[3];
    for (int i = 0; i < 3; ++i) {
        const auto& r = results[i];
        const int left = i == 0 ? 14 : 26;
        resultLabels[i] = Label(this, r.labelName, QString::fromUtf8(r.caption), {left, r.top + 6});
    }
    for (int i = 0; i < 3; ++i) {
        const auto& r = results[i];
        auto* field = NumberField<TButtonEdit>(this, r.name, {80, r.top, 296, 24}, kMoneyResultField);
        MakeResult(field);
        AddCopyButton(field);
        aligner->SetAnchors(field, stretch);
        resultLabels[i]->setBuddy(field);
        *r.field = field;
    }

    connect(&rates, &Rates::changed, this, [this] { recompute(true); });
}

iit::Cents PayrollPage::personalSharesTotal() const
{
    iit::Cents sum = 0;
    for (const FundRow& fund : funds)
        sum += pagekit::FieldCents(*fund.personal);
    return sum;
}

calc::PayrollInputs PayrollPage::inputs() const
{
    calc::PayrollInputs in;
    in.income = incomeEdit->ValueSetting().FloatValue();
    in.base = baseEdit->ValueSetting().FloatValue();
    for (std::size_t i = 0; i < funds.size(); ++i) {
        in.charged[i] = funds[i].charged->isChecked();
        in.personal[i] = funds[i].personal->ValueSetting().FloatValue();
        in.company[i] = funds[i].company->ValueSetting().FloatValue();
    }
    return in;
}

void PayrollPage::showResult(const calc::PayrollResult& r)
{
    for (std::size_t i = 0; i < funds.size(); ++i) {
        if (!r.sharesWritten[i])
            continue;
        funds[i].personal->ValueSetting().SetFloatValue(r.personal[i]);
        funds[i].company->ValueSetting().SetFloatValue(r.company[i]);
    }
    afterDeductionsEdit->ValueSetting().SetFloatValue(r.afterDeductions);
    taxEdit->ValueSetting().SetFloatValue(r.tax);
    afterTaxEdit->ValueSetting().SetFloatValue(r.afterTax);
}

void PayrollPage::recompute(bool recalcFunds)
{
    showResult(calc::ComputePayroll(inputs(), rates.values(), recalcFunds));
}

void PayrollPage::fundBoxClicked(int fund)
{
    // The box already shows its new state; inputs() hands it on.
    showResult(calc::ClickFundBox(inputs(), fund, rates.values()));
}
