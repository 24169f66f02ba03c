#pragma once
// The commands that answer line by line (capitals, date, figures): their input, an argument or
// a line of standard input each, and their output, one result each that keeps its place when
// the input cannot be taken, so results pasted beside the input stay level with it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Command.h"

namespace cli {

// Calls `take` with each plain argument, or with each line of standard input when there are
// none (a UTF-8 byte-order mark before the first line dropped), numbered from 1, until a write
// fails. False when some call returned false.
bool ForEachInputLine(const Options& options, const std::function<bool(std::string_view, long)>& take);

// Text: the shown field of each result a line, an empty line for a failed one. CSV: a header
// row of the keys, then a row of the values each, an empty row for a failed one. JSON:
// {"lines": [{key: value, ...}, null, ...]}, values as strings but for the `numbers` keys.
class LineResults {
public:
    // Writes what comes before the first result.
    LineResults(Format format, std::vector<std::string> keys, std::size_t shown,
                std::vector<std::string> numbers = {});
    void Add(const std::vector<std::string>& values);
    void AddFailed();
    // Writes what comes after the last.
    void Finish();

private:
    void Separate();

    Format FFormat;
    std::vector<std::string> FKeys;
    std::size_t FShown;
    std::vector<std::string> FNumbers;
    long FCount = 0;
};

// Blanks (ASCII white space) around a line cut off.
std::string_view TrimBlanks(std::string_view text);

} // namespace cli
