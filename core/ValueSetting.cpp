/*
 * Keeps a numeric edit's settings and rewrites its text through FOwner when they change. The
 * number itself is stored nowhere else: a setter that affects the look reads it back from the text
 * with FloatValue and shows it again with DisplayValue, so digits already dropped from the text do
 * not return. FFormatStr and FMaxLength are derived from FLook and have to be rebuilt after the
 * fields they use.
 */
#include "core/ValueSetting.h"

#include "core/NumberFormat.h"

// UpdateMaxLength touches only this object's fields, so no call reaches the owner while it may
// still be under construction.
TValueSetting::TValueSetting(IOwningEdit& owner) : FOwner(owner) { UpdateMaxLength(); }

void TValueSetting::SetValueType(TValueType value)
{
    if (value == FValueType)
        return;
    // Stored before the owner is told and before the reformat, since FloatValue and DisplayValue
    // both depend on the type.
    FValueType = value;
    FOwner.ValueTypeChanged(value);
    if (value == TValueType::vtFloat)
        DisplayValue(FloatValue());
}

void TValueSetting::SetLook(const TNumberLook& look)
{
    SetDecimalPlaces(static_cast<std::uint8_t>(look.decimals));
    SetIntegerLength(static_cast<std::uint8_t>(look.integerDigits));
    SetShowThousands(look.thousands);
    SetAutoCutDecimal(look.autoCut);
    SetHideZeroValue(look.hideZero);
    SetAppectMinus(look.minus);
}

void TValueSetting::SetShowThousands(bool value)
{
    if (value == FLook.thousands)
        return;
    FLook.thousands = value;
    UpdateMaxLength();
    UpdateFormatStr();
    DisplayValue(FloatValue());
}

void TValueSetting::SetDecimalPlaces(std::uint8_t value)
{
    if (value == FLook.decimals)
        return;
    FLook.decimals = value;
    UpdateMaxLength();
    UpdateFormatStr();
    DisplayValue(FloatValue());
}

void TValueSetting::SetIntegerLength(std::uint8_t value)
{
    if (value == FLook.integerDigits)
        return;
    FLook.integerDigits = value;
    // Only the length limit depends on this setting, so the text stays as it is, even when longer
    // than the new limit.
    UpdateMaxLength();
}

void TValueSetting::SetHideZeroValue(bool value)
{
    if (value == FLook.hideZero)
        return;
    FLook.hideZero = value;
    DisplayValue(FloatValue());
}

long double TValueSetting::FloatValue() const
{
    std::u16string text = FOwner.GetText();
    // Grouped text has to lose its commas before parsing: "1,234.50" is passed on as "1234.50".
    std::erase(text, u',');
    return ParseValueText(text, FValueType == TValueType::vtFloat && FLook.thousands);
}

void TValueSetting::SetFloatValue(long double value)
{
    FOwner.SetModified(false);
    if (FValueType == TValueType::vtFloat)
        DisplayValue(value);
    else
        FOwner.SetText(FormatGeneral(value));
}

void TValueSetting::DisplayValue(long double x)
{
    if (FValueType != TValueType::vtFloat)
        return;
    // Tests the value before rounding, so 0.001 at two decimals still goes to FormatValue.
    if (FLook.hideZero && x == 0)
        FOwner.SetText(std::u16string());
    else
        FOwner.SetText(FormatValue(x));
}

std::u16string TValueSetting::FormatValue(long double x) const
{
    return FormatNumber(x, FLook.thousands, DecimalPlaces());
}

void TValueSetting::UpdateFormatStr()
{
    FFormatStr = FLook.thousands ? "#,0" : "0";
    if (FLook.decimals > 0) {
        FFormatStr += '.';
        FFormatStr.append(static_cast<std::size_t>(FLook.decimals), '0');
    }
}

void TValueSetting::UpdateMaxLength()
{
    const std::int32_t digits = FLook.integerDigits;
    std::int32_t len = digits;
    if (FLook.thousands) {
        // One comma per three digits, less the one that would stand before the first digit: 8
        // digits give 8 + 2 = 10, 9 give 9 + 3 − 1 = 11.
        len = digits + digits / 3;
        if (digits % 3 == 0)
            --len;
    }
    if (FLook.decimals > 0)
        len += FLook.decimals + 1;
    FMaxLength = len;
}
