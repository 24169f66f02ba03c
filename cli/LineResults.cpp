/*
 * Feeds arguments or standard input to a callback one line at a time, and writes one result for
 * each in text, CSV or JSON. The LineResults constructor writes the CSV header or the JSON
 * opening, Add and AddFailed write their result at once, and Finish closes the JSON, so it has to
 * come last and once. The input loop watches the failure state kept by Write and ends when output
 * has failed.
 */
#include "cli/LineResults.h"

#include <algorithm>

#include <iostream>

#include "cli/Output.h"

namespace cli {

bool ForEachInputLine(const Options& options, const std::function<bool(std::string_view, long)>& take)
{
    bool all = true;
    const auto& arguments = options.Arguments();
    if (!arguments.empty()) {
        // &= calls `take` even after an earlier false, where && would skip the remaining
        // arguments.
        for (std::size_t i = 0; i < arguments.size() && !WriteFailed(); ++i)
            all &= take(arguments[i], static_cast<long>(i + 1));
        return all;
    }
    std::string line;
    long number = 0;
    // The write state is tested first, so that no further line is read once output has failed.
    while (!WriteFailed() && std::getline(std::cin, line)) {
        ++number;
        std::string_view text(line);
        if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        all &= take(text, number);
    }
    return all;
}

LineResults::LineResults(Format format, std::vector<std::string> keys, std::size_t shown,
                         std::vector<std::string> numbers)
    : FFormat(format), FKeys(std::move(keys)), FShown(shown), FNumbers(std::move(numbers))
{
    if (FFormat == Format::kCsv)
        Write(CsvRow(FKeys));
    if (FFormat == Format::kJson)
        Write("{\"lines\": [");
}

void LineResults::Separate()
{
    // Failed results count too, so a result after a null still gets its comma.
    if (FFormat == Format::kJson && FCount > 0)
        Write(", ");
    ++FCount;
}

void LineResults::Add(const std::vector<std::string>& values)
{
    Separate();
    std::string out;
    switch (FFormat) {
    case Format::kText:
        out = values.at(FShown) + "\n";
        break;
    case Format::kCsv:
        out = CsvRow(values);
        break;
    case Format::kJson: {
        JsonObject object;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A result with more values than keys throws here; one with fewer just lacks the last
            // keys.
            const std::string& key = FKeys.at(i);
            if (std::find(FNumbers.begin(), FNumbers.end(), key) != FNumbers.end())
                object.AddJson(key, values[i]);
            else
                object.Add(key, values[i]);
        }
        out = object.Text();
        break;
    }
    }
    Write(out);
}

void LineResults::AddFailed()
{
    Separate();
    switch (FFormat) {
    case Format::kText:
        Write("\n");
        break;
    case Format::kCsv:
        Write(CsvRow(std::vector<std::string>(FKeys.size())));
        break;
    case Format::kJson:
        Write("null");
        break;
    }
}

void LineResults::Finish()
{
    if (FFormat == Format::kJson)
        Write("]}\n");
}

std::string_view TrimBlanks(std::string_view text)
{
    // The range from \t to \r is codes 9 to 13, so the carriage return left by a CRLF line goes
    // too.
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace cli
