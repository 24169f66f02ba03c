#include "core/EditRules.h"

#include <algorithm>

#include "core/NumberFormat.h"
#include "core/ValueSetting.h"

namespace {

// The edit's text around its selection, with the selection clamped to the text.
struct Split {
    std::u16string_view before, after;
    int tail = 0; // characters after the selection
    bool selection = false;
};

Split SplitAtSelection(std::u16string_view text, int selStart, int selLength)
{
    const int len = static_cast<int>(text.size());
    const int s = std::clamp(selStart, 0, len);
    const int l = std::clamp(selLength, 0, len - s);
    Split r;
    r.before = text.substr(0, static_cast<std::size_t>(s));
    r.after = text.substr(static_cast<std::size_t>(s + l));
    r.tail = len - s - l;
    r.selection = l > 0;
    return r;
}

EditOutcome Beep()
{
    EditOutcome o;
    o.beep = true;
    return o;
}

// Sets the text, the caret at its distance `tail` from the end (clamped), and the modified flag.
EditOutcome Apply(std::u16string text, int tail)
{
    EditOutcome o;
    o.setText = true;
    o.setCaret = true;
    o.caret = std::clamp(static_cast<int>(text.size()) - tail, 0, static_cast<int>(text.size()));
    o.text = std::move(text);
    o.setModified = true;
    return o;
}

// Reads the rebuilt text as a number and writes it back in the field's format.
EditOutcome Reformat(const std::u16string& rebuilt, int tail, bool negativeZero, const TValueSetting& setting)
{
    const long double x = ParseValueText(rebuilt, setting.ShowThousands());
    std::u16string text = setting.FormatValue(x);
    if (x == 0 && negativeZero)
        text.insert(text.begin(), u'-');
    return Apply(std::move(text), tail);
}

bool HasPoint(std::u16string_view s) { return s.find(u'.') != std::u16string_view::npos; }

std::u16string Concat(std::u16string_view a, std::u16string_view b, std::u16string_view c = {})
{
    std::u16string r;
    r.reserve(a.size() + b.size() + c.size());
    r.append(a).append(b).append(c);
    return r;
}

} // namespace

EditOutcome KeyPressRule(std::u16string_view text, int selStart, int selLength, char16_t key, bool readOnly,
                         const TValueSetting& setting)
{
    if (key == 13)
        key = 0;
    if (setting.ValueType() != TValueType::vtFloat) {
        EditOutcome o;
        o.passToPlatform = key != 0;
        return o;
    }
    if (key == 1 || key == 3 || key == 22 || key == 24 || key == 26) {
        EditOutcome o;
        o.passToPlatform = true;
        return o;
    }
    if (readOnly)
        return Beep();
    const bool digit = key >= u'0' && key <= u'9';
    const bool accepted = digit || key == 8 || (key == u'-' && setting.AppectMinus()) ||
        (key == u'.' && setting.DecimalPlaces() > 0);
    if (!accepted)
        return Beep();

    Split sp = SplitAtSelection(text, selStart, selLength);
    const bool hasSelection = sp.selection;
    bool negativeZero = false;
    std::u16string rebuilt;

    if (key == u'-') {
        if (!sp.before.empty())
            return Beep();
        rebuilt = Concat(u"-", sp.after);
        negativeZero = true;
    } else if (key == u'.') {
        if (HasPoint(sp.before))
            return Beep();
        const std::size_t p = sp.after.find(u'.');
        if (p == std::u16string_view::npos) {
            rebuilt = Concat(sp.before, u".", sp.after);
        } else if (setting.AutoCutDecimal()) {
            // The typed point replaces the old one; the digits between them go.
            rebuilt = Concat(sp.before, u".", sp.after.substr(p + 1));
            sp.tail -= static_cast<int>(p + 1);
        } else {
            return Beep();
        }
    } else if (key == 8) {
        if (hasSelection || sp.before.empty())
            rebuilt = Concat(sp.before, sp.after);
        else
            rebuilt = Concat(sp.before.substr(0, sp.before.size() - 1), sp.after);
    } else {
        const char16_t d[1] = {key};
        rebuilt = Concat(sp.before, std::u16string_view(d, 1), sp.after);
        if (!hasSelection && static_cast<long long>(rebuilt.size()) > setting.MaxLength()) {
            if (!HasPoint(sp.before))
                return Beep();
            // A digit typed among full decimals pushes the last decimal out.
            rebuilt.pop_back();
            return Apply(std::move(rebuilt), sp.tail);
        }
    }
    return Reformat(rebuilt, sp.tail, negativeZero, setting);
}

EditOutcome DeleteKeyRule(std::u16string_view text, int selStart, int selLength, bool readOnly,
                          const TValueSetting& setting)
{
    if (setting.ValueType() != TValueType::vtFloat || readOnly) {
        EditOutcome o;
        o.passToPlatform = true;
        return o;
    }
    Split sp = SplitAtSelection(text, selStart, selLength);
    std::u16string rebuilt;
    if (sp.selection) {
        rebuilt = Concat(sp.before, sp.after);
    } else {
        rebuilt = Concat(sp.before, sp.after.empty() ? sp.after : sp.after.substr(1));
        sp.tail -= 1;
    }
    return Reformat(rebuilt, sp.tail, false, setting);
}

EditOutcome PasteRule(bool hasText, std::u16string_view clipboardText, const TValueSetting& setting)
{
    EditOutcome o;
    if (setting.ValueType() != TValueType::vtFloat) {
        o.passToPlatform = true;
        return o;
    }
    if (!hasText)
        return o;
    while (!clipboardText.empty() && clipboardText.front() == u' ')
        clipboardText.remove_prefix(1);
    long double parsed = 0;
    if (!TryParseNumber(clipboardText, parsed))
        return Beep();
    // The clipboard value goes through a 64-bit double, as it always has.
    const double value = static_cast<double>(parsed);
    if (setting.HideZeroValue() && value == 0) {
        o.setText = true;
        return o;
    }
    std::u16string formatted = setting.FormatValue(static_cast<long double>(value));
    if (static_cast<long long>(formatted.size()) > setting.MaxLength())
        return Beep();
    o.setText = true;
    o.text = std::move(formatted);
    return o;
}
