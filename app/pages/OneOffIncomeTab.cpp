// Every field recomputes the tab at once; a change of kind lays out its fields again. A copy puts
// the kind, its inputs and its figures on the clipboard, a row each, tab-separated.
#include "app/pages/OneOffIncomeTab.h"

#include "app/pages/PageKit.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using Input = OneOffIncomeTab::Input;
using Result = OneOffIncomeTab::Result;

struct Field {
    const char* caption;
    const char* label;
    const char* edit;
};

// The inputs after the amount, whose caption each kind gives.
const Field kInputFields[OneOffIncomeTab::kInputs] = {
    {"", "lblLumpAmount", "edtLumpAmount"},
    {"当地上年职工平均工资", "lblLumpAverageWage", "edtLumpAverageWage"},
    {"分摊年度数", "lblLumpYears", "edtLumpYears"},
    {"分摊月份数", "lblLumpMonths", "edtLumpMonths"},
    {"当月工资薪金", "lblLumpWage", "edtLumpWage"},
    {"本年此前股权激励", "lblLumpEarlier", "edtLumpEarlier"},
    {"此前已扣缴税额", "lblLumpEarlierTax", "edtLumpEarlierTax"},
};

const Field kResultFields[OneOffIncomeTab::kResults] = {
    {"免税收入", "lblLumpExempt", "edtLumpExempt"},
    {"应纳税所得额", "lblLumpTaxable", "edtLumpTaxable"},
    {"每年收入", "lblLumpPerYear", "edtLumpPerYear"},
    {"每年应纳税所得额", "lblLumpTaxablePerYear", "edtLumpTaxablePerYear"},
    {"每月收入", "lblLumpPerMonth", "edtLumpPerMonth"},
    {"收入额", "lblLumpIncomeAmount", "edtLumpIncomeAmount"},
    {"确定税率的所得额", "lblLumpBase", "edtLumpBase"},
    {"本年合计收入", "lblLumpTotal", "edtLumpTotal"},
    {"税率", "lblLumpRate", "edtLumpRate"},
    {"速算扣除数", "lblLumpQuickDeduction", "edtLumpQuickDeduction"},
    {"合并应纳税额", "lblLumpTaxWithWage", "edtLumpTaxWithWage"},
    {"当月工资应纳税额", "lblLumpTaxOnWage", "edtLumpTaxOnWage"},
    {"本年合计应纳税额", "lblLumpTaxTotal", "edtLumpTaxTotal"},
    {"应扣缴税额", "lblLumpTax", "edtLumpTax"},
};

// A kind as the tab offers it: a non-resident's payments are three items of the box.
struct Kind {
    iit::OneOffKind kind;
    iit::PaymentKind payment;
    const char* amountCaption;
    std::vector<Input> inputs; // after the amount
    std::vector<Result> results;
};

const std::vector<Kind>& Kinds()
{
    using T = OneOffIncomeTab;
    using K = iit::OneOffKind;
    using P = iit::PaymentKind;
    static const std::vector<Kind> kinds = {
        {K::kSeverance,
         P::kLabour,
         "一次性补偿收入",
         {T::kAverageWage},
         {T::kExempt, T::kTaxable, T::kRate, T::kQuick, T::kTax}},
        {K::kEarlyRetirement,
         P::kLabour,
         "一次性补贴收入",
         {T::kYears},
         {T::kPerYear, T::kTaxablePerYear, T::kRate, T::kQuick, T::kTax}},
        {K::kInternalRetirement,
         P::kLabour,
         "一次性收入",
         {T::kMonths, T::kWage},
         {T::kBase, T::kRate, T::kQuick, T::kTaxWithWage, T::kTaxOnWage, T::kTax}},
        {K::kEquity,
         P::kLabour,
         "本次股权激励",
         {T::kEarlier, T::kEarlierTax},
         {T::kTotal, T::kRate, T::kQuick, T::kTaxTotal, T::kTax}},
        {K::kNonResidentWages, P::kLabour, "当月工资薪金", {}, {T::kTaxable, T::kRate, T::kQuick, T::kTax}},
        {K::kNonResidentBonus, P::kLabour, "数月奖金", {}, {T::kPerMonth, T::kRate, T::kQuick, T::kTax}},
        {K::kNonResidentPayment,
         P::kLabour,
         "每次收入",
         {},
         {T::kIncomeAmount, T::kRate, T::kQuick, T::kTax}},
        {K::kNonResidentPayment,
         P::kAuthor,
         "每次收入",
         {},
         {T::kIncomeAmount, T::kRate, T::kQuick, T::kTax}},
        {K::kNonResidentPayment,
         P::kRoyalty,
         "每次收入",
         {},
         {T::kIncomeAmount, T::kRate, T::kQuick, T::kTax}},
    };
    return kinds;
}

QString KindText(const Kind& k)
{
    if (k.kind == iit::OneOffKind::kNonResidentPayment)
        return QStringLiteral("非居民个人") + pagekit::Text(iit::PaymentKindText(k.payment));
    return pagekit::Text(iit::OneOffKindText(k.kind));
}

// Whole yuan as the notes write them: "60,000".
QString Yuan(iit::Cents amount) { return pagekit::MoneyText(amount).chopped(3); }

// "2027-12-31" as "2027年12月31日".
QString DateText(std::string_view iso)
{
    const QStringList parts = pagekit::Text(iso).split(QLatin1Char('-'));
    return parts.size() == 3
        ? QStringLiteral("%1年%2月%3日").arg(parts[0]).arg(parts[1].toInt()).arg(parts[2].toInt())
        : pagekit::Text(iso);
}

// The rule in a line or two, from the figures core applies.
QString NoteText(const Kind& k)
{
    const iit::NonResidentRules& nr = iit::kNonResidentRules;
    switch (k.kind) {
    case iit::OneOffKind::kSeverance:
        return QStringLiteral("不超过当地上年职工平均工资%1倍的部分免税，\n超过部分单独适用综合所得税率表。")
            .arg(iit::kSeveranceRules.exemptYears);
    case iit::OneOffKind::kEarlyRetirement:
        return QStringLiteral(
                   "按提前退休至法定退休年龄的年度数平均分摊，\n每年减除%1元后适用综合所得税率表。")
            .arg(Yuan(iit::kEarlyRetirementRules.yearlyDeduction));
    case iit::OneOffKind::kInternalRetirement:
        return QStringLiteral(
                   "按月平均分摊后与当月工资合并减除%1元确定税率，\n合并计税后减去当月工资的税额。")
            .arg(Yuan(iit::kInternalRetirementRules.monthlyDeduction));
    case iit::OneOffKind::kEquity:
        return QStringLiteral(
                   "单独适用综合所得税率表，一年内多次取得的合并计税，\n减去此前已扣缴税额；执行至%1。")
            .arg(DateText(iit::kEquityRules.until));
    case iit::OneOffKind::kNonResidentWages:
        return QStringLiteral("当月收入减除%1元后适用月度税率表。").arg(Yuan(nr.monthlyDeduction));
    case iit::OneOffKind::kNonResidentBonus:
        return QStringLiteral("一个纳税年度内限一次：除以%1后适用月度税率表，\n税额再乘以%1。")
            .arg(nr.bonusMonths);
    case iit::OneOffKind::kNonResidentPayment:
        break;
    }
    const QString income = QStringLiteral("以收入减除%1%费用后的余额为收入额").arg(100 - nr.incomePercent);
    if (k.payment == iit::PaymentKind::kAuthor)
        return income + QStringLiteral("，再减按%1%计算，\n适用月度税率表。").arg(nr.authorPercent);
    return income + QStringLiteral("，\n适用月度税率表。");
}

constexpr int kCaptionRight = 140;
constexpr QRect kColumn(144, 0, 220, 24);
constexpr int Top(int row) { return 10 + 28 * row; }

} // namespace

OneOffIncomeTab::OneOffIncomeTab(QWidget* parent) : QWidget(parent)
{
    using namespace pagekit;
    setObjectName(QStringLiteral("tsOneOffIncome"));

    QStringList items;
    for (const Kind& k : Kinds())
        items << KindText(k);
    QLabel* kindLabel = RightCaption(this, "lblLumpKind", QStringLiteral("所得项目"), kCaptionRight, Top(0));
    kindBox = ChoiceBox(this, "cbLumpKind", kColumn.translated(0, Top(0)), items, kindLabel);

    for (int i = 0; i < kInputs; ++i) {
        const Field& f = kInputFields[i];
        inputCaptions[i] = RightCaption(this, f.label, QString::fromUtf8(f.caption), kCaptionRight, 0);
        const bool span = i == kYears || i == kMonths;
        TEditEx* edit = NumberField<TEditEx>(this, f.edit, kColumn, span ? kSpanField : kWithholdingField);
        edit->SetText(span ? QStringLiteral("1") : QStringLiteral("0.00"));
        inputCaptions[i]->setBuddy(edit);
        connect(edit, &TEditEx::changed, this, &OneOffIncomeTab::recompute);
        inputEdits[i] = edit;
    }
    inputEdits[kYears]->setToolTip(QStringLiteral("办理提前退休手续至法定退休年龄的实际年度数"));
    inputEdits[kMonths]->setToolTip(QStringLiteral("办理内部退养手续至法定退休年龄的实际月份数"));
    inputEdits[kEarlier]->setToolTip(QStringLiteral("本年在本单位此前取得的股权激励合计"));

    for (int i = 0; i < kResults; ++i) {
        const Field& f = kResultFields[i];
        resultCaptions[i] = RightCaption(this, f.label, QString::fromUtf8(f.caption), kCaptionRight, 0);
        resultEdits[i] = ResultField(this, f.edit, kColumn, kSettlementResultField);
        AddCopyButton(resultEdits[i]);
        resultCaptions[i]->setBuddy(resultEdits[i]);
    }

    note = Label(this, "lblLumpNote", QString(), {20, 0});
    QPushButton* copyButton = CopyButton(this, "btnCopyLump", {282, Top(11) + 24, 82, 26});
    connect(copyButton, &QPushButton::clicked, this,
            [this, copyButton] { pagekit::Guarded(this, [&] { copy(copyButton); }); });

    connect(kindBox, &QComboBox::currentIndexChanged, this, &OneOffIncomeTab::kindChanged);
    kindChanged();
}

void OneOffIncomeTab::kindChanged()
{
    const Kind& k = Kinds()[kindBox->currentIndex()];
    for (int i = 0; i < kInputs; ++i) {
        inputEdits[i]->hide();
        inputCaptions[i]->hide();
    }
    for (int i = 0; i < kResults; ++i) {
        resultEdits[i]->hide();
        resultCaptions[i]->hide();
    }
    int row = 1;
    const auto place = [&row](QLabel* caption, QWidget* field) {
        caption->move(caption->x(), Top(row) + 6);
        field->move(kColumn.left(), Top(row));
        caption->show();
        field->show();
        ++row;
    };
    pagekit::SetRightAlignedCaption(inputCaptions[kAmount], QString::fromUtf8(k.amountCaption),
                                    kCaptionRight);
    place(inputCaptions[kAmount], inputEdits[kAmount]);
    for (const Input i : k.inputs)
        place(inputCaptions[i], inputEdits[i]);
    for (const Result r : k.results)
        place(resultCaptions[r], resultEdits[r]);
    note->setText(NoteText(k));
    note->adjustSize();
    note->move(20, Top(row) + 4);
    recompute();
}

void OneOffIncomeTab::recompute()
{
    const Kind& k = Kinds()[kindBox->currentIndex()];
    const auto cents = [this](Input i) { return pagekit::FieldCents(*inputEdits[i]); };
    // A count field holds whole numbers; below 1 there is nothing to spread over yet.
    const auto count = [this](Input i) {
        return static_cast<int>(pagekit::FieldCents(*inputEdits[i]) / 100);
    };
    iit::Cents* f = FFigures;
    std::fill(std::begin(FFigures), std::end(FFigures), 0);
    const auto row = [f](int rate, iit::Cents quickDeduction, iit::Cents tax) {
        f[kRate] = rate;
        f[kQuick] = quickDeduction;
        f[kTax] = tax;
    };
    const iit::Cents amount = cents(kAmount);
    switch (k.kind) {
    case iit::OneOffKind::kSeverance: {
        const iit::SeveranceTax t = iit::ComputeSeveranceTax(amount, cents(kAverageWage));
        f[kExempt] = t.exempt;
        f[kTaxable] = t.taxable;
        row(t.rate, t.quickDeduction, t.tax);
        break;
    }
    case iit::OneOffKind::kEarlyRetirement:
        if (count(kYears) >= 1) {
            const iit::EarlyRetirementTax t = iit::ComputeEarlyRetirementTax(amount, count(kYears));
            f[kPerYear] = t.perYear;
            f[kTaxablePerYear] = t.taxablePerYear;
            row(t.rate, t.quickDeduction, t.tax);
        }
        break;
    case iit::OneOffKind::kInternalRetirement:
        if (count(kMonths) >= 1) {
            const iit::InternalRetirementTax t =
                iit::ComputeInternalRetirementTax(amount, count(kMonths), cents(kWage));
            f[kBase] = t.base;
            f[kTaxWithWage] = t.taxWithWage;
            f[kTaxOnWage] = t.taxOnWage;
            row(t.rate, t.quickDeduction, t.tax);
        }
        break;
    case iit::OneOffKind::kEquity: {
        const iit::EquityTax t = iit::ComputeEquityTax(amount, cents(kEarlier), cents(kEarlierTax));
        f[kTotal] = t.total;
        f[kTaxTotal] = t.taxTotal;
        row(t.rate, t.quickDeduction, t.tax);
        break;
    }
    case iit::OneOffKind::kNonResidentWages: {
        const iit::NonResidentWagesTax t = iit::ComputeNonResidentWagesTax(amount);
        f[kTaxable] = t.taxable;
        row(t.rate, t.quickDeduction, t.tax);
        break;
    }
    case iit::OneOffKind::kNonResidentBonus: {
        const iit::NonResidentBonusTax t = iit::ComputeNonResidentBonusTax(amount);
        f[kPerMonth] = t.perMonth;
        row(t.rate, t.quickDeduction, t.tax);
        break;
    }
    case iit::OneOffKind::kNonResidentPayment: {
        const iit::NonResidentPaymentTax t = iit::ComputeNonResidentPaymentTax(k.payment, amount);
        f[kIncomeAmount] = t.incomeAmount;
        row(t.rate, t.quickDeduction, t.tax);
        break;
    }
    }
    for (int i = 0; i < kResults; ++i)
        resultEdits[i]->SetText(i == kRate ? pagekit::RateText(static_cast<int>(f[i]))
                                           : pagekit::MoneyText(f[i]));
}

void OneOffIncomeTab::copy(QWidget* from)
{
    const Kind& k = Kinds()[kindBox->currentIndex()];
    QString text = pagekit::CopyRow(QStringLiteral("所得项目"), kindBox->currentText());
    const auto input = [&](Input i) {
        const QString value = i == kYears || i == kMonths
            ? QString::number(pagekit::FieldCents(*inputEdits[i]) / 100)
            : pagekit::PlainMoney(pagekit::FieldCents(*inputEdits[i]));
        text += pagekit::CopyRow(inputCaptions[i]->text(), value);
    };
    input(kAmount);
    for (const Input i : k.inputs)
        input(i);
    for (const Result r : k.results)
        text += pagekit::CopyRow(resultCaptions[r]->text(),
                                 r == kRate ? pagekit::RateText(static_cast<int>(FFigures[r]))
                                            : pagekit::PlainMoney(FFigures[r]));
    pagekit::CopyToClipboard(text);
    pagekit::TellCopied(from);
}
