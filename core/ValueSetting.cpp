#include "core/ValueSetting.h"

#include "core/NumberFormat.h"

TValueSetting::TValueSetting(IOwningEdit& owner) : FOwner(owner) { UpdateMaxLength(); }

void TValueSetting::SetValueType(TValueType value)
{
    if (value == FValueType)
        return;
    // The platform may resize the window when its input style changes; keep the height.
    const int height = FOwner.GetHeight();
    const TValueType old = FValueType;
    FValueType = value;
    if (old == TValueType::vtNumberOnly) {
        FOwner.SetDigitsOnlyStyle(false);
        FOwner.SetHeight(height);
    }
    if (value == TValueType::vtNumberOnly) {
        FOwner.SetDigitsOnlyStyle(true);
        FOwner.SetHeight(height);
    } else if (value == TValueType::vtFloat) {
        DisplayValue(FloatValue());
    }
}

void TValueSetting::SetShowThousands(bool value)
{
    if (value == FShowThousands)
        return;
    FShowThousands = value;
    UpdateMaxLength();
    UpdateFormatStr();
    DisplayValue(FloatValue());
}

void TValueSetting::SetDecimalPlaces(std::uint8_t value)
{
    if (value == FDecimalPlaces)
        return;
    FDecimalPlaces = value;
    UpdateMaxLength();
    UpdateFormatStr();
    DisplayValue(FloatValue());
}

void TValueSetting::SetIntegerLength(std::uint8_t value)
{
    if (value == FIntegerLength)
        return;
    FIntegerLength = value;
    UpdateMaxLength();
}

void TValueSetting::SetHideZeroValue(bool value)
{
    if (value == FHideZeroValue)
        return;
    FHideZeroValue = value;
    DisplayValue(FloatValue());
}

long double TValueSetting::FloatValue() const
{
    std::u16string text = FOwner.GetText();
    std::erase(text, u',');
    return ParseValueText(text, FValueType == TValueType::vtFloat && FShowThousands);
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
    if (FHideZeroValue && x == 0)
        FOwner.SetText(std::u16string());
    else
        FOwner.SetText(FormatValue(x));
}

std::u16string TValueSetting::FormatValue(long double x) const
{
    return FormatNumber(x, FShowThousands, FDecimalPlaces);
}

void TValueSetting::UpdateFormatStr()
{
    FFormatStr = FShowThousands ? "#,0" : "0";
    if (FDecimalPlaces > 0) {
        FFormatStr += '.';
        FFormatStr.append(FDecimalPlaces, '0');
    }
}

void TValueSetting::UpdateMaxLength()
{
    std::int32_t len = FIntegerLength;
    if (FShowThousands) {
        len = FIntegerLength + FIntegerLength / 3;
        if (FIntegerLength % 3 == 0)
            --len;
    }
    if (FDecimalPlaces > 0)
        len += FDecimalPlaces + 1;
    FMaxLength = len;
}
