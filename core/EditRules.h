#pragma once
// The keystroke filter, the Delete key and paste of a formatted (vtFloat) edit, as pure functions
// of the edit's state. The widget applies the outcome: it never re-implements these rules.
#include <string>
#include <string_view>

class TValueSetting;

struct EditOutcome {
    bool passToPlatform = false; // the platform edit handles the key as it would by default
    bool beep = false; // refused: the default beep, nothing else changes
    bool setText = false; // replace the whole text with `text`
    std::u16string text;
    bool setCaret = false; // place the caret (no selection) at `caret`, clamped to the text
    int caret = 0;
    bool setModified = false; // set the edit's modified flag
};

// One typed character after the platform's own key-press handling and any hook of the edit ran.
// `key` is 0 when that handling cancelled the character. Carriage return is swallowed for
// every value type; non-vtFloat fields pass every other character to the platform.
EditOutcome KeyPressRule(std::u16string_view text, int selStart, int selLength, char16_t key, bool readOnly,
                         const TValueSetting& setting);

// The Delete key: only in vtFloat mode and when not read-only; otherwise passToPlatform.
EditOutcome DeleteKeyRule(std::u16string_view text, int selStart, int selLength, bool readOnly,
                          const TValueSetting& setting);

// A paste request. `hasText` is false when the clipboard holds no text.
// Non-vtFloat fields pass to the platform's default paste. Never sets the modified flag.
EditOutcome PasteRule(bool hasText, std::u16string_view clipboardText, const TValueSetting& setting);
