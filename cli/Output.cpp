/*
 * Sends standard output through Write, which remembers the first failure and then drops later
 * text, and builds the strings that go into it. Because stdio buffers, a failure may show only at
 * a flush, so Complain and FinishOutput flush and record it too; FinishOutput comes last and
 * settles the exit status. Record gathers fields and hands Write one finished string from Print,
 * using JsonObject for JSON, while Quoted and WrapText prepare text for messages and help.
 */
#include "cli/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/CalcField.h"
#include "core/NumberFormat.h"
#include "core/Text.h"

namespace cli {

namespace {

int writeErrno = 0; // the first failed write's errno; 0 while all went well
bool writeFailed = false;

// Call it straight after the failing stdio call, since a later library call may change errno.
void NoteFailure()
{
    if (!writeFailed) {
        writeFailed = true;
        writeErrno = errno;
    }
}

void AppendHex(std::string& out, unsigned char b)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

} // namespace

void Write(std::string_view text)
{
    if (writeFailed || text.empty())
        return;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        NoteFailure();
}

bool WriteFailed() { return writeFailed; }

int FinishOutput(int status)
{
    if (!writeFailed && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        NoteFailure();
    if (!writeFailed)
        return status;
    // A reader that went away (| head) is the reader's choice, not a fault to report.
    if (writeErrno != EPIPE) {
        Complain({},
                 std::string("write error: ") +
                     (writeErrno != 0 ? std::strerror(writeErrno) : "cannot write to standard output"));
    }
    // A closed pipe ends here as well, without a message but with the failing status.
    return kExitFailed;
}

void Complain(std::string_view where, std::string_view message)
{
    std::string line = "talvex-calc";
    if (!where.empty())
        line.append(" ").append(where);
    line.append(": ").append(message).append("\n");
    // What came before the message goes out before it, also where both streams share one file.
    if (!writeFailed && std::fflush(stdout) != 0)
        NoteFailure();
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string Quoted(std::string_view input)
{
    constexpr std::size_t kMaxShown = 40;
    std::string out;
    std::size_t shown = 0;
    std::size_t i = 0;
    while (i < input.size()) {
        // Tested before the next character is taken, so exactly 40 characters come back whole and
        // a 41st turns into "…". An escape counts as one character, so the result may be longer
        // than 40.
        if (shown == kMaxShown)
            return out + "…";
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(input, i, c);
        // Zero means that no valid character starts here: one byte is escaped and decoding resumes
        // at the next, which keeps the loop moving.
        if (n == 0) {
            AppendHex(out, static_cast<unsigned char>(input[i]));
            ++i;
        } else if (c == 0) {
            // NUL has to be caught before the control range below, which would write it as \x00.
            out += "\\0";
            ++i;
        } else if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            // Terminal controls, the 8-bit ones (U+0080..U+009F) too.
            for (std::size_t k = 0; k < n; ++k)
                AppendHex(out, static_cast<unsigned char>(input[i + k]));
            i += n;
        } else {
            out.append(input.substr(i, n));
            i += n;
        }
        ++shown;
    }
    return out;
}

std::string WrapText(std::string_view text, std::size_t indent, std::size_t width)
{
    // Columns on a terminal: two for the CJK ranges and full-width forms, one for the rest.
    const auto columns = [](std::string_view s) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < s.size();) {
            char32_t c = 0;
            const std::size_t length = DecodeUtf8(s, i, c);
            n += length != 0 && c >= 0x2E80 && c <= 0xFFEF ? 2 : 1;
            i += length != 0 ? length : 1;
        }
        return n;
    };
    std::string out, line;
    std::size_t lineColumns = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        const std::size_t wordColumns = columns(word);
        // The 1 is the joining space: with indent 2 and width 92, a line of 85 columns takes a
        // word of 4 (2 + 85 + 1 + 4 = 92) but not one of 5. An empty line takes a word of any
        // length, so a long word may pass the width.
        if (!line.empty() && indent + lineColumns + 1 + wordColumns > width) {
            out.append(indent, ' ').append(line).append("\n");
            line.clear();
            lineColumns = 0;
        }
        if (!line.empty()) {
            line += ' ';
            ++lineColumns;
        }
        line += word;
        lineColumns += wordColumns;
        // Two spaces in a row give an empty word, which still adds its joining space, so double
        // spaces inside a line survive.
        start = end + 1;
    }
    if (!line.empty())
        out.append(indent, ' ').append(line).append("\n");
    return out;
}

std::string OptionHelp(std::string_view option, std::string_view text)
{
    constexpr std::size_t kColumn = 22, kWidth = 92;
    std::string help = WrapText(text, kColumn, kWidth);
    std::string head = "  " + std::string(option);
    // A head of 21 bytes still leaves one space before the description; from 22 on the description
    // starts on its own line.
    if (head.size() + 1 > kColumn)
        return head + "\n" + help;
    head.resize(kColumn, ' ');
    // The indent of the first wrapped line is cut off and the padded head takes its place. This
    // needs at least one word in `text`, since an empty help is shorter than kColumn and substr
    // would throw.
    return head + help.substr(kColumn);
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text)
{
    return AddJson(key, JsonString(text));
}

JsonObject& JsonObject::AddNumber(std::string_view key, std::int64_t number)
{
    return AddJson(key, std::to_string(number));
}

JsonObject& JsonObject::AddBool(std::string_view key, bool value)
{
    return AddJson(key, value ? "true" : "false");
}

JsonObject& JsonObject::AddJson(std::string_view key, std::string_view json)
{
    if (FMembers.size() > 1)
        FMembers += ", ";
    FMembers.append(JsonString(key)).append(": ").append(json);
    return *this;
}

std::string JsonArray(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out.append(i > 0 ? ", " : "").append(items[i]);
    return out + "]";
}

void Record::Add(std::string key, std::string label, std::string shown, std::string value)
{
    FFields.push_back({std::move(key), std::move(label), std::move(shown), std::move(value)});
}

void Record::AddInteger(std::string key, std::string label, std::string shown, std::int64_t value)
{
    // The last initializer sets `number`, which makes Print write the value bare in JSON.
    FFields.push_back({std::move(key), std::move(label), std::move(shown), std::to_string(value), true});
}

void Record::AddNumber(std::string key, std::string label, long double written, const TNumberLook& look)
{
    // `number` stays false here, so JSON gets the value as a string, with its decimals as written.
    Add(std::move(key), std::move(label), calc::FieldText(written, look),
        FormatNumberAscii(written, false, look.decimals));
}

void Record::Print() const
{
    std::string out;
    switch (FFormat) {
    case Format::kText:
        for (const Field& f : FFields) {
            if (FKeys)
                out.append(f.key).append("=").append(f.shown);
            else
                out.append(f.label).append(": ").append(f.shown);
            out += '\n';
        }
        break;
    case Format::kCsv: {
        std::vector<std::string> keys, values;
        for (const Field& f : FFields) {
            keys.push_back(f.key);
            values.push_back(f.value);
        }
        out = CsvRow(keys) + CsvRow(values);
        break;
    }
    case Format::kJson: {
        JsonObject object;
        for (const Field& f : FFields) {
            if (f.number)
                object.AddJson(f.key, f.value);
            else
                object.Add(f.key, f.value);
        }
        out = object.Text() + "\n";
        break;
    }
    }
    Write(out);
}

} // namespace cli
