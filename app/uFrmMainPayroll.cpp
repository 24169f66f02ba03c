// Page 1: the four social funds on a base, the income after the personal shares, the tax and the
// income after tax. The arithmetic is calc::ComputePayroll; this file reads and writes the fields.
#include "app/uFrmMain.h"
#include "app/uFrmMainPageKit.h"

#include "core/CalcParams.h"
#include "core/Payroll.h"

#include <QCheckBox>

namespace {

// Pointers to members instead of widgets let the table be a compile-time constant: the widget is
// looked up in the form at each use, so a row is usable only after BuildPayrollPage has filled its
// three members.
struct FundRow {
    TButtonEdit* TfrmMain::*personal;
    TButtonEdit* TfrmMain::*company;
    QCheckBox* TfrmMain::*box;
};

// Pension, medical, unemployment, housing fund: the order of every step.
constexpr FundRow kRows[calc::kFundCount] = {
    {&TfrmMain::edtGrYangLao, &TfrmMain::edtQyYangLao, &TfrmMain::chkYangLao},
    {&TfrmMain::edtGrYiLiao, &TfrmMain::edtQyYiLiao, &TfrmMain::chkYiLiao},
    {&TfrmMain::edtGrShiYe, &TfrmMain::edtQyShiYe, &TfrmMain::chkShiYe},
    {&TfrmMain::edtGrZhuFang, &TfrmMain::edtQyZhuFang, &TfrmMain::chkZhuFang},
};

// Besides the income, the base and the boxes, this reads back the shares now in the result fields,
// so the calculation also receives the figures last shown.
calc::PayrollInputs ReadPayroll(const TfrmMain& f)
{
    calc::PayrollInputs in;
    in.income = f.edtSQSR->ValueSetting().FloatValue();
    in.base = f.edtSJJS->ValueSetting().FloatValue();
    for (int i = 0; i < calc::kFundCount; ++i) {
        // The parentheses are required: the row's member pointer is applied to the form first, and
        // the arrow then works on the widget pointer it yields.
        in.charged[i] = (f.*kRows[i].box)->isChecked();
        in.personal[i] = (f.*kRows[i].personal)->ValueSetting().FloatValue();
        in.company[i] = (f.*kRows[i].company)->ValueSetting().FloatValue();
    }
    return in;
}

// Writes a result back without starting another calculation, since BuildPayrollPage attaches no
// change handler to the fields written here.
void WritePayroll(TfrmMain& f, const calc::PayrollResult& r)
{
    for (int i = 0; i < calc::kFundCount; ++i) {
        // A fund not marked as written keeps both its fields. If just entry 1 is marked, the two
        // medical fields are rewritten and the other six stay; the three totals below are written
        // in either case.
        if (!r.sharesWritten[i])
            continue;
        (f.*kRows[i].personal)->ValueSetting().SetFloatValue(r.personal[i]);
        (f.*kRows[i].company)->ValueSetting().SetFloatValue(r.company[i]);
    }
    f.edtKCSJ->ValueSetting().SetFloatValue(r.afterDeductions);
    f.edtYJGS->ValueSetting().SetFloatValue(r.tax);
    f.edtSHSR->ValueSetting().SetFloatValue(r.afterTax);
}

} // namespace

// The change handlers of income and base read every fund row, so they are attached after the
// starting texts are set, and neither field may change until the rows and the totals exist.
void TfrmMain::BuildPayrollPage()
{
    using namespace pagekit;
    using platform::akLeft;
    using platform::akRight;
    using platform::akTop;
    auto* aligner = new platform::ChildAligner(tsSJ);
    const unsigned stretch = akLeft | akTop | akRight;
    const unsigned right = akTop | akRight;

    Label5 = Label(tsSJ, "Label5", QStringLiteral("税前收入"), {26, 20});
    Label6 = Label(tsSJ, "Label6", QStringLiteral("四金基数"), {26, 60});
    edtSQSR = NumberField<TEditEx>(tsSJ, "edtSQSR", {80, 14, 296, 24}, kMoneyField);
    edtSQSR->SetText(QStringLiteral("0.00"));
    edtSQSR->OnChange = [this](QObject* s) { edtSQSRChange(s); };
    edtSJJS = NumberField<TEditEx>(tsSJ, "edtSJJS", {80, 54, 296, 24}, kMoneyField);
    edtSJJS->SetText(QStringLiteral("0.00"));
    edtSJJS->OnChange = [this](QObject* s) { edtSJJSChange(s); };
    aligner->SetAnchors(edtSQSR, stretch);
    aligner->SetAnchors(edtSJJS, stretch);

    Label11 = Label(tsSJ, "Label11", QStringLiteral("个人应缴部分"), {80, 90});
    Label12 = Label(tsSJ, "Label12", QStringLiteral("企业应缴部分"), {211, 90});
    aligner->SetAnchors(Label12, right);

    // Runs parallel to kRows and must keep its order: the same index takes the names, caption and
    // click handler from here and the form's members from there.
    const struct {
        QLabel** label;
        const char* labelName;
        const char* caption;
        const char* personal;
        const char* company;
        const char* box;
        void (TfrmMain::*click)(QObject*);
    } rows[calc::kFundCount] = {
        {&Label7, "Label7", "养老保险金", "edtGrYangLao", "edtQyYangLao", "chkYangLao",
         &TfrmMain::chkYangLaoClick},
        {&Label8, "Label8", "医疗保险金", "edtGrYiLiao", "edtQyYiLiao", "chkYiLiao",
         &TfrmMain::chkYiLiaoClick},
        {&Label9, "Label9", "失业保险金", "edtGrShiYe", "edtQyShiYe", "chkShiYe", &TfrmMain::chkShiYeClick},
        {&Label10, "Label10", "住房公积金", "edtGrZhuFang", "edtQyZhuFang", "chkZhuFang",
         &TfrmMain::chkZhuFangClick},
    };
    const int boxTops[calc::kFundCount] = {111, 153, 193, 233};
    for (int i = 0; i < calc::kFundCount; ++i) {
        // Tops are 109, 149, 189 and 229, with each label 6 lower. The boxes have their own table
        // because their offset is uneven: 2 below the field in the first row, 4 in the others.
        const int top = 109 + 40 * i;
        *rows[i].label = Label(tsSJ, rows[i].labelName, QString::fromUtf8(rows[i].caption), {14, top + 6});
        auto* personal =
            NumberField<TButtonEdit>(tsSJ, rows[i].personal, {80, top, 111, 24}, kMoneyResultField);
        auto* company =
            NumberField<TButtonEdit>(tsSJ, rows[i].company, {211, top, 111, 24}, kMoneyResultField);
        MakeResult(personal);
        MakeResult(company);
        aligner->SetAnchors(company, right);
        auto* box = new QCheckBox(QStringLiteral("计算"), tsSJ);
        box->setObjectName(QString::fromLatin1(rows[i].box));
        box->setGeometry(334, boxTops[i], 42, 17);
        // White like the page: it shows through, whatever palette the skin hands the box.
        box->setAutoFillBackground(false);
        // Set before the signal is connected; otherwise this change would run the click handler
        // while this row's members and those of later rows are still unset.
        box->setChecked(true);
        aligner->SetAnchors(box, right);
        // Like a VCL check box, a change of state from code clicks too.
        const auto click = rows[i].click;
        connect(box, &QCheckBox::toggled, this, [this, box, click] { (this->*click)(box); });
        // Stores the widgets through the same table that ReadPayroll and WritePayroll use, so
        // building and calculating cannot disagree about which field belongs to which fund.
        this->*kRows[i].personal = personal;
        this->*kRows[i].company = company;
        this->*kRows[i].box = box;
    }

    Label13 = Label(tsSJ, "Label13", QStringLiteral("扣除四金后"), {14, 275});
    Label14 = Label(tsSJ, "Label14", QStringLiteral("应交个税"), {26, 315});
    Label15 = Label(tsSJ, "Label15", QStringLiteral("税后收入"), {26, 355});
    const struct {
        TButtonEdit** field;
        const char* name;
        int top;
    } results[] = {{&edtKCSJ, "edtKCSJ", 269}, {&edtYJGS, "edtYJGS", 309}, {&edtSHSR, "edtSHSR", 349}};
    // These three totals get a copy button, with the handler that the result fields of the other
    // pages use; the share fields above are built without one.
    for (const auto& r : results) {
        auto* field = NumberField<TButtonEdit>(tsSJ, r.name, {80, r.top, 296, 24}, kMoneyResultField);
        MakeResult(field);
        SetupCopyButton(field);
        field->OnRightButtonClick = [this](QObject* s) { edtDXJERightButtonClick(s); };
        aligner->SetAnchors(field, stretch);
        *r.field = field;
    }
}

// One full pass: read the page, compute, write back. RecalcFunds is true after a change of the
// base or the rates, on which the shares depend, and false after a change of income.
void TfrmMain::UpdatePayroll(bool RecalcFunds)
{
    WritePayroll(*this, calc::ComputePayroll(ReadPayroll(*this), CalcParams, RecalcFunds));
}

void TfrmMain::edtSJJSChange(QObject* /*Sender*/) { UpdatePayroll(true); }

void TfrmMain::edtSQSRChange(QObject* /*Sender*/) { UpdatePayroll(false); }

namespace {
// The fund number indexes the arrays filled from kRows, so the calc constants passed by the four
// handlers below must match the row order there.
void FundBoxClick(TfrmMain& f, int fund)
{
    // The box already shows its new state; ReadPayroll hands it on.
    WritePayroll(f, calc::ClickFundBox(ReadPayroll(f), fund, CalcParams));
}
} // namespace

void TfrmMain::chkYangLaoClick(QObject* /*Sender*/) { FundBoxClick(*this, calc::kPension); }
void TfrmMain::chkYiLiaoClick(QObject* /*Sender*/) { FundBoxClick(*this, calc::kMedical); }
void TfrmMain::chkShiYeClick(QObject* /*Sender*/) { FundBoxClick(*this, calc::kUnemployment); }
void TfrmMain::chkZhuFangClick(QObject* /*Sender*/) { FundBoxClick(*this, calc::kHousingFund); }
