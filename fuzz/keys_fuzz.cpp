// The keystroke filter, Delete key and paste, applied in sequence as the edit applies them.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/EditRules.h"
#include "core/NumberFormat.h"
#include "core/ValueSetting.h"
#include "fuzz/FuzzInput.h"

namespace {

// Runs up to 64 random editing steps on one text and aborts when an outcome contradicts itself.
// Edit holds the text behind the interface that TValueSetting is given, and the target writes each
// rule's new text back into it, so a step starts from what the previous one left. Settings and the
// read-only state are drawn once, before the first step.
class Edit : public IOwningEdit {
public:
    std::u16string text;
    std::u16string GetText() const override { return text; }
    void SetText(const std::u16string& t) override { text = t; }
    void SetModified(bool) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    Edit edit;
    TValueSetting vs(edit);
    vs.SetIntegerLength(static_cast<std::uint8_t>(in.Int(0, 20)));
    vs.SetDecimalPlaces(static_cast<std::uint8_t>(in.Int(0, 6)));
    vs.SetShowThousands(in.Bool());
    vs.SetAppectMinus(in.Bool());
    vs.SetAutoCutDecimal(in.Bool());
    vs.SetHideZeroValue(in.Bool());
    vs.SetValueType(static_cast<TValueType>(in.Int(0, 2)));
    const bool readOnly = in.Byte() < 16;
    edit.text = in.Text(30);
    int caret = 0, sel = 0;
    static const char16_t kKeys[] = u"0123456789.-\b\r\x01\x03\x16\x18\x1a a";
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        const int len = static_cast<int>(edit.text.size());
        // Caret and selection may lie up to two positions outside the text, so the rules must cope
        // with negative and overlong positions.
        caret = in.Int(-2, len + 2);
        sel = in.Int(-2, len + 2);
        EditOutcome o;
        switch (in.Byte() % 4) {
        case 0:
        case 1:
            o = KeyPressRule(edit.text, caret, sel, kKeys[in.Byte() % (sizeof kKeys / 2 - 1)], readOnly, vs);
            break;
        case 2:
            o = DeleteKeyRule(edit.text, caret, sel, readOnly, vs);
            break;
        default:
            o = PasteRule(in.Bool(), in.Text(40), vs);
            break;
        }
        if (o.beep && o.setText)
            std::abort();
        if (o.setText)
            edit.text = o.text;
        // Checked after the text is replaced, so the limit is the new length; a caret equal to it
        // stands behind the last character.
        if (o.setCaret && (o.caret < 0 || o.caret > static_cast<int>(edit.text.size())))
            std::abort();
        (void)vs.FloatValue();
    }
    return 0;
}
