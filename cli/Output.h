#pragma once
// Everything talvex-calc prints: standard output through one checked writer, echoed input made
// safe for a terminal, and the text, CSV and JSON shapes of a command's fields.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/TableText.h" // CsvCell, CsvRow

#include "cli/Command.h"

namespace cli {

// Writes to standard output. After a failed write nothing more is written.
void Write(std::string_view text);
bool WriteFailed();

// Flushes standard output. When a write failed: "talvex-calc: write error: <reason>" on standard
// error (nothing for a closed pipe) and kExitFailed; otherwise `status`.
int FinishOutput(int status);

// "talvex-calc WHERE: message" on standard error ("talvex-calc: message" without WHERE).
void Complain(std::string_view where, std::string_view message);

// Input echoed in a message: control characters and bytes that are not UTF-8 escaped
// (\0, \x1b, \\), cut to about 40 characters with "…".
std::string Quoted(std::string_view input);

// A JSON object, its members in the order they were added: {"key": value, ...}.
class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::string_view text); // a string
    JsonObject& AddNumber(std::string_view key, std::int64_t number);
    JsonObject& AddBool(std::string_view key, bool value);
    // A value already written as JSON: an object, an array, null.
    JsonObject& AddJson(std::string_view key, std::string_view json);
    std::string Text() const { return FMembers + "}"; }

private:
    std::string FMembers = "{";
};

// A JSON array of values already written as JSON: [a, b, ...].
std::string JsonArray(const std::vector<std::string>& items);

// Help text: `text` broken into lines of at most `width` columns at its spaces, each line after
// `indent` spaces and ending in "\n". A Chinese character takes two columns, as terminals show it.
std::string WrapText(std::string_view text, std::size_t indent, std::size_t width);
// One option in a command's help: "  --name VALUE" and its description wrapped beside it.
std::string OptionHelp(std::string_view option, std::string_view text);

// One result as fields: text "label: shown" (or "key=shown" with --keys), CSV a header row of
// the keys and a row of the values, JSON one object of the values. A value is the number
// without separators and with the field's decimals, so zero is "0.00" where the page shows
// an empty field.
class Record {
public:
    Record(Format format, bool keys) : FFormat(format), FKeys(keys) {}
    void Add(std::string key, std::string label, std::string shown, std::string value);
    void Add(std::string key, std::string label, std::string text) { Add(key, label, text, text); }
    // A whole number, bare in json: text shows `shown`.
    void AddInteger(std::string key, std::string label, std::string shown, std::int64_t value);
    // A number as a field of that look shows it.
    void AddNumber(std::string key, std::string label, long double written, const TNumberLook& look);
    void Print() const;

private:
    struct Field {
        std::string key, label, shown, value;
        bool number = false; // value is a JSON number
    };
    Format FFormat;
    bool FKeys;
    std::vector<Field> FFields;
};

} // namespace cli
