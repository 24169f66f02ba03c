#pragma once
// How a numeric field formats, reads and limits its number. Works on its edit only through
// IOwningEdit, so it runs (and is tested) without a widget.
#include "core/CalcField.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class TValueType : std::uint8_t { vtString = 0, vtNumberOnly = 1, vtFloat = 2 };

// What a value setting needs from the edit that owns it.
class IOwningEdit {
public:
    virtual ~IOwningEdit() = default;
    virtual std::u16string GetText() const = 0;
    // Replaces the text; an edit raises its change event only when the text really changes.
    virtual void SetText(const std::u16string& text) = 0;
    virtual void SetModified(bool modified) = 0;
    // The value type changed to `now`; runs before a field that became vtFloat is reformatted.
    virtual void ValueTypeChanged([[maybe_unused]] TValueType now) {}
};

class TValueSetting {
public:
    explicit TValueSetting(IOwningEdit& owner);
    TValueSetting(const TValueSetting&) = delete;
    TValueSetting& operator=(const TValueSetting&) = delete;

    TValueType ValueType() const { return FValueType; }
    void SetValueType(TValueType value);

    // The look as one value. SetLook has the effects of SetDecimalPlaces, SetIntegerLength,
    // SetShowThousands, SetAutoCutDecimal, SetHideZeroValue and SetAppectMinus in that order,
    // each reformatting (and changing the text) as it would alone.
    const TNumberLook& Look() const { return FLook; }
    void SetLook(const TNumberLook& look);

    bool ShowThousands() const { return FLook.thousands; }
    void SetShowThousands(bool value);
    bool AutoCutDecimal() const { return FLook.autoCut; }
    void SetAutoCutDecimal(bool value) { FLook.autoCut = value; }
    bool AppectMinus() const { return FLook.minus; }
    void SetAppectMinus(bool value) { FLook.minus = value; }
    std::uint8_t DecimalPlaces() const { return static_cast<std::uint8_t>(FLook.decimals); }
    void SetDecimalPlaces(std::uint8_t value);
    std::uint8_t IntegerLength() const { return static_cast<std::uint8_t>(FLook.integerDigits); }
    void SetIntegerLength(std::uint8_t value);
    bool HideZeroValue() const { return FLook.hideZero; }
    void SetHideZeroValue(bool value);
    const std::string& FormatStr() const { return FFormatStr; }
    std::int32_t MaxLength() const { return FMaxLength; }

    long double FloatValue() const; // GetFloatValue
    void SetFloatValue(long double value); // SetFloatValue

    // Shows x according to the settings (vtFloat only).
    void DisplayValue(long double x);
    // x in this setting's number format (FormatStr), without HideZeroValue.
    std::u16string FormatValue(long double x) const;

private:
    void UpdateFormatStr();
    void UpdateMaxLength();

    IOwningEdit& FOwner;
    TValueType FValueType = TValueType::vtString;
    TNumberLook FLook{.integerDigits = 8, .decimals = 2, .thousands = false};
    std::string FFormatStr = "0.00";
    std::int32_t FMaxLength = 11;
};
