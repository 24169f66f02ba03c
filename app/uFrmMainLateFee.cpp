// Page 2: the late fee on an amount paid after its due date.
#include "app/uFrmMain.h"
#include "app/uFrmMainPageKit.h"
#include "platform/Skin.h"

#include "core/CalcParams.h"
#include "core/LateFee.h"

#include <QDateEdit>

namespace {

// Days since 1970-01-01 of a picker's date; the time of day plays no part.
calc::CivilDay DayOf(const QDateEdit* picker)
{
    constexpr qint64 kJulianDayOf1970 = 2440588;
    // 1970-01-01 gives 0, 1970-01-02 (Julian day 2440589) gives 1, and earlier dates come out
    // negative.
    return calc::CivilDay::FromDays(picker->date().toJulianDay() - kJulianDayOf1970);
}

QDateEdit* MakeDatePicker(QWidget* parent, const char* name, QRect place)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setGeometry(place);
    picker->setCalendarPopup(false);
    picker->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    platform::SetSkinClass(picker, "TDateTimePicker");
    return picker;
}

} // namespace

// The handlers read the amount and the days and write both results, so no input may change between
// the attaching of the first handler and the creation of the last field.
void TfrmMain::BuildLateFeePage()
{
    using namespace pagekit;
    auto* aligner = new platform::ChildAligner(tsZL);
    const unsigned stretch = platform::akLeft | platform::akTop | platform::akRight;

    Label16 = Label(tsZL, "Label16", QStringLiteral("应交金额"), {26, 20});
    Label17 = Label(tsZL, "Label17", QStringLiteral("应交日期"), {26, 60});
    Label18 = Label(tsZL, "Label18", QStringLiteral("实交日期"), {26, 100});
    Label19 = Label(tsZL, "Label19", QStringLiteral("滞纳天数"), {26, 140});
    Label20 = Label(tsZL, "Label20", QStringLiteral("滞纳金额"), {26, 180});
    Label21 = Label(tsZL, "Label21", QStringLiteral("合计金额"), {26, 220});

    edtYJJE = NumberField<TButtonEdit>(tsZL, "edtYJJE", {80, 14, 296, 24}, kDueField);
    edtYJJE->SetText(QStringLiteral("0.00"));
    edtYJJE->OnChange = [this](QObject* s) { edtYJJEChange(s); };

    edtYJRQ = MakeDatePicker(tsZL, "edtYJRQ", {80, 56, 296, 24});
    edtSJRQ = MakeDatePicker(tsZL, "edtSJRQ", {80, 94, 296, 24});
    // Both pickers share one handler, which reads the two dates itself and ignores which one
    // changed. The loop variable is captured by value because the lambda outlives the loop.
    for (QDateEdit* picker : {edtYJRQ, edtSJRQ})
        connect(picker, &QDateEdit::dateChanged, this, [this, picker] { edtYJRQChange(picker); });

    // Unlike the two results below, the day count stays editable: the user may type over it, and
    // the next change of either date replaces what was typed.
    edtZLTS = NumberField<TEditEx>(tsZL, "edtZLTS", {80, 134, 296, 24}, kDaysField);
    edtZLTS->SetText(QStringLiteral("0"));
    edtZLTS->OnChange = [this](QObject* s) { edtZLTSChange(s); };

    edtZLJE = NumberField<TButtonEdit>(tsZL, "edtZLJE", {80, 174, 296, 24}, kMoneyResultField);
    edtHJJE = NumberField<TButtonEdit>(tsZL, "edtHJJE", {80, 214, 296, 24}, kMoneyResultField);
    for (TButtonEdit* field : {edtZLJE, edtHJJE}) {
        MakeResult(field);
        SetupCopyButton(field);
        field->OnRightButtonClick = [this](QObject* s) { edtDXJERightButtonClick(s); };
    }

    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{edtYJJE, edtYJRQ, edtSJRQ, edtZLTS, edtZLJE, edtHJJE})
        aligner->SetAnchors(w, stretch);
}

// Works from the day count in its field, not from the dates, so a typed count is used as it
// stands. The rate is taken from CalcParams on each call, which is why ApplySettingsPage calls
// this after changing it.
void TfrmMain::UpdateLateFee()
{
    const long double amount = edtYJJE->ValueSetting().FloatValue();
    const long double days = edtZLTS->ValueSetting().FloatValue();
    const calc::LateFeeResult r = calc::ComputeLateFee(amount, days, CalcParams);
    edtZLJE->ValueSetting().SetFloatValue(r.fee);
    // The full fee, not the shown one, plus the amount; writing the fee changes no input.
    edtHJJE->ValueSetting().SetFloatValue(r.total);
}

void TfrmMain::edtYJRQChange(QObject* /*Sender*/)
{
    const std::int64_t days = calc::DaysOverdue(DayOf(edtYJRQ), DayOf(edtSJRQ));
    edtZLTS->ValueSetting().SetFloatValue(static_cast<long double>(days));
    // Called directly because a new pair of dates may give the same day count, and an unchanged
    // text need not raise edtZLTSChange.
    UpdateLateFee();
}

void TfrmMain::edtYJJEChange(QObject* /*Sender*/) { UpdateLateFee(); }

void TfrmMain::edtZLTSChange(QObject* /*Sender*/) { UpdateLateFee(); }
