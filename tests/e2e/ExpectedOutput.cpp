// Builders of the bytes the tool is expected to write.

#include "Harness.h"

#include <algorithm>

namespace zemlo::e2e {

// Builds the banner, usage text, summaries, log entries and prices that the tests compare with the
// tool's output, and sources of an exact size with their counts. The texts are written with plain
// line feeds and pass through crlf, which puts a carriage return before each one. Input must
// therefore not hold CR LF already, or the carriage return would be doubled.
std::string crlf(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

std::string repeat(std::string_view text, std::int64_t times) {
    std::string result;
    // A negative count would turn into a huge size when converted, so it is raised to 0; the loop
    // then does not run and the result is empty.
    result.reserve(text.size() * static_cast<std::size_t>(std::max<std::int64_t>(times, 0)));
    for (std::int64_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

const std::string BANNER = crlf("ZEMLO Quendel Version 1.0\n"
                                "Counts commented, empty and program lines of one source file\n"
                                "C family: .c .h .cpp   Assembler: .asm .inc\n"
                                "\n"
                                "\n");

const std::string USAGE = crlf("Usage:  zemlo [-h]|[-c|-a] [-p] <input-file>\n"
                               "        -h : help message\n"
                               "\n");

// The space after program lines is expected on the console only; logEntry has none there, so the
// two cannot share one text.
std::string consoleSummary(Counts counts) {
    return crlf(std::to_string(counts.commented) + " lines are commented\n" +
                std::to_string(counts.empty) + " lines are empty\n" +
                std::to_string(counts.program) + " are program lines \n" +
                std::to_string(counts.checked) + " lines are checked\n");
}

std::string logEntry(std::string_view inputName, Counts counts) {
    return crlf("-------------------------" + std::string(inputName) + "\n" +
                std::to_string(counts.commented) + " lines are commented\n" +
                std::to_string(counts.empty) + " lines are empty\n" +
                std::to_string(counts.program) + " are program lines\n" +
                std::to_string(counts.checked) + " lines are checked\n");
}

// The rate and cents are joined here, as in Rate 10cents, while logPrice has a space between them.
// The price comes as finished text, so no rounding happens here.
std::string consolePrice(std::int64_t rate, std::string_view price) {
    return crlf("Rate " + std::to_string(rate) + "cents per progr.line \n" +
                " Price this software is $" + std::string(price) + "\n");
}

std::string logPrice(std::int64_t rate, std::string_view price) {
    return crlf("Rate " + std::to_string(rate) + " cents per progr.line \n" +
                " Price this software is $" + std::string(price) + "\n");
}

// Program lines of two bytes before the comment, the first of three where the size is even.
SizedSource endingInAComment(std::size_t size) {
    constexpr std::string_view LAST_LINE = "//\n";
    SizedSource source;
    // The size must be 3 or at least 5, since neither 4 bytes nor fewer than 3 can be filled with
    // these lines.
    std::size_t before = size - LAST_LINE.size();
    // An odd remainder needs one line of three bytes. For size 10, 7 bytes remain: xx takes 3 and
    // two x lines take 4, giving 3 program lines and 4 checked.
    if (before % 2 == 1) {
        source.text += "xx\n";
        before -= 3;
        ++source.counts.program;
    }
    for (std::size_t line = 0; line < before / 2; ++line)
        source.text += "x\n";
    // Added, not assigned, because the three-byte line may already be counted.
    source.counts.program += static_cast<std::int64_t>(before / 2);
    source.text += LAST_LINE;
    source.counts.commented = 1;
    source.counts.checked = source.counts.program + 1;
    return source;
}

} // namespace zemlo::e2e
