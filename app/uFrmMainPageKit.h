#pragma once
// Small builders the calculator and settings pages share: labels, numeric fields and their looks.
#include "controls/ButtonEdit.h"
#include "controls/EditEx.h"
#include "core/CalcField.h"
#include "platform/Align.h"

#include <QColor>
#include <QLabel>
#include <QRect>
#include <QString>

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

} // namespace pagekit
