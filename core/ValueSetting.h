#pragma once
// How a numeric field formats, reads and limits its number. Works on its edit only through
// IOwningEdit, so it runs (and is tested) without a widget.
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
    virtual int GetHeight() const = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetDigitsOnlyStyle(bool on) = 0;
};

class TValueSetting {
public:
    explicit TValueSetting(IOwningEdit& owner);
    TValueSetting(const TValueSetting&) = delete;
    TValueSetting& operator=(const TValueSetting&) = delete;

    TValueType ValueType() const { return FValueType; }
    void SetValueType(TValueType value);
    bool ShowThousands() const { return FShowThousands; }
    void SetShowThousands(bool value);
    bool AutoCutDecimal() const { return FAutoCutDecimal; }
    void SetAutoCutDecimal(bool value) { FAutoCutDecimal = value; }
    bool AppectMinus() const { return FAppectMinus; }
    void SetAppectMinus(bool value) { FAppectMinus = value; }
    std::uint8_t DecimalPlaces() const { return FDecimalPlaces; }
    void SetDecimalPlaces(std::uint8_t value);
    std::uint8_t IntegerLength() const { return FIntegerLength; }
    void SetIntegerLength(std::uint8_t value);
    bool HideZeroValue() const { return FHideZeroValue; }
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
    bool FShowThousands = false;
    bool FAutoCutDecimal = false;
    bool FAppectMinus = false;
    std::string FFormatStr = "0.00";
    std::int32_t FMaxLength = 11;
    std::uint8_t FDecimalPlaces = 2;
    std::uint8_t FIntegerLength = 8;
    bool FHideZeroValue = false;
};
