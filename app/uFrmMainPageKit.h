#pragma once
// Small builders the calculator and settings pages share: labels, numeric fields and their looks.
#include "controls/ButtonEdit.h"
#include "controls/EditEx.h"
#include "core/CalcField.h"
#include "core/Withholding.h"
#include "platform/Align.h"

#include <QColor>
#include <QLabel>
#include <QRect>
#include <QString>

#include <string>
#include <utility>

namespace pagekit {

// Read-only result fields (15138814).
inline const QColor kResultBack(0xFE, 0xFF, 0xE6);
inline const QString kImeName = QStringLiteral("极品五笔输入法5.0");

// An AutoSize label with its top-left corner at `at`.
inline QLabel* Label(QWidget* parent, const char* name, const QString& caption, QPoint at)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
    label->adjustSize();
    return label;
}

// An AutoSize label whose right edge stays at `right` (right-aligned captions that change).
inline void SetRightAlignedCaption(QLabel* label, const QString& caption, int right)
{
    label->setText(caption);
    label->adjustSize();
    label->move(right - label->width(), label->y());
}

// Value settings first, then the rest; the initial text (if any) is set last by the caller.
template <class Edit>
Edit* NumberField(QWidget* parent, const char* name, QRect place, const TNumberLook& look)
{
    auto* edit = new Edit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(place);
    TValueSetting& vs = edit->ValueSetting();
    vs.SetValueType(TValueType::vtFloat);
    vs.SetDecimalPlaces(static_cast<std::uint8_t>(look.decimals));
    vs.SetIntegerLength(static_cast<std::uint8_t>(look.integerDigits));
    vs.SetShowThousands(look.thousands);
    vs.SetAutoCutDecimal(look.autoCut);
    vs.SetHideZeroValue(look.hideZero);
    vs.SetAppectMinus(look.minus);
    edit->SetAlignment(taRightJustify);
    edit->SetImeName(kImeName);
    return edit;
}

// A read-only result: not a tab stop, the result colour.
inline void MakeResult(TButtonEdit* edit)
{
    edit->SetReadOnly(true);
    edit->SetTabStop(false);
    edit->SetColor(kResultBack);
}

inline void SetWhite(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
}

// Exact money of the withholding page. A field's text is read as shown, without its thousands
// separators, straight into cents: never through a binary floating-point value. Empty or
// unreadable text reads as 0, as every field does.
inline iit::Cents FieldCents(const TCustomEditEx& edit)
{
    QString text = edit.Text();
    text.remove(QLatin1Char(','));
    return iit::ParseMoney(text.toStdString()).value_or(0);
}

// A plain decimal ("1234567.89", "-5.00") with "," between its groups of three whole digits;
// any other text as it is.
inline QString GroupThousands(const std::string& plain)
{
    const std::size_t sign = !plain.empty() && plain.front() == '-' ? 1 : 0;
    std::size_t end = plain.find('.');
    if (end == std::string::npos)
        end = plain.size();
    if (end == sign)
        return QString::fromStdString(plain);
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (i >= sign && i != end && (plain[i] < '0' || plain[i] > '9'))
            return QString::fromStdString(plain);
    std::string out = plain.substr(0, sign);
    for (std::size_t i = sign; i < end; ++i) {
        if (i > sign && (end - i) % 3 == 0)
            out += ',';
        out += plain[i];
    }
    out += plain.substr(end);
    return QString::fromStdString(out);
}

// Cents as the fields show money: "27,480.00".
inline QString MoneyText(iit::Cents amount) { return GroupThousands(iit::FormatMoney(amount)); }

// The year-end bonus both ways, the lower tax marked: {单独计税 …, 并入综合所得 …}.
inline std::pair<QString, QString> BonusTexts(const iit::BonusTax& bonus)
{
    const auto mark = [&](iit::LowerBonusTax way) {
        if (bonus.lower == iit::LowerBonusTax::kEqual)
            return QStringLiteral("（相同）");
        return bonus.lower == way ? QStringLiteral("（较低）") : QString();
    };
    return {
        QStringLiteral("奖金单独计税 ") + MoneyText(bonus.separateTax) + mark(iit::LowerBonusTax::kSeparate),
        QStringLiteral("并入综合所得 ") + MoneyText(bonus.combinedTax) + mark(iit::LowerBonusTax::kCombined)};
}

} // namespace pagekit
