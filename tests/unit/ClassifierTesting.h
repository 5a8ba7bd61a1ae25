#pragma once

#include "../support/Transcript.h"
#include "LineForms.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

// Readable failures for the shared types; found by GoogleTest through the namespace.
inline std::ostream& operator<<(std::ostream& stream, const ClassifierState& state) {
    return stream << "{inBlockComment " << state.inBlockComment << ", blockDepth "
                  << state.blockDepth << ", blockDelimiter '" << state.blockDelimiter << "'}";
}

inline std::ostream& operator<<(std::ostream& stream, const LineCounters& counters) {
    return stream << "{checked " << counters.checkedLines << ", commented "
                  << counters.commentedLines << ", empty " << counters.emptyLines << ", program "
                  << counters.programLines << "}";
}

namespace test {

// The counter that a line moves, if any.
enum class LineClass { Commented, Empty, Program, None };

inline LineCounters countedAs(LineCounters counters, LineClass lineClass) {
    switch (lineClass) {
    case LineClass::Commented:
        ++counters.commentedLines;
        break;
    case LineClass::Empty:
        ++counters.emptyLines;
        break;
    case LineClass::Program:
        ++counters.programLines;
        break;
    case LineClass::None:
        break;
    }
    return counters;
}

// Counters that already hold something, so that a test sees which one moves and that
// nothing is reset.
inline constexpr LineCounters EARLIER_COUNTS{41, 11, 7, 19};

// A line for a trace, bytes that would not print shown as \x.. escapes.
inline std::string printable(std::string_view line) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string shown;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown.push_back(c);
            continue;
        }
        shown += "\\x";
        shown.push_back(HEX[byte >> 4]);
        shown.push_back(HEX[byte & 0xf]);
    }
    return shown;
}

// One row of a classifier's table: a line, the state before, the counter that moves, the
// state after, and the transcript of both streams.
struct LineCase {
    std::string name;
    std::string line;
    ClassifierState before;
    LineClass lineClass;
    ClassifierState after;
    std::string transcript;
};

// Classifies each row's line in every form the reader may hand it on in (keyByte is what
// the reader's index marks) as the driver does it: checkedLines counts the line before
// classify(line, counters, state, traces) is called.
template <class Classify>
void checkLines(const std::vector<LineCase>& cases, char keyByte, Classify classify) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name + ": \"" + printable(c.line) + "\"");
        forEveryLineForm(c.line, keyByte, [&](const Line& line, const std::string& form) {
            SCOPED_TRACE(form);
            LineCounters counters = EARLIER_COUNTS;
            ++counters.checkedLines;
            ClassifierState state = c.before;
            Transcript transcript;
            withConsoleTraces(transcript, [&](ConsoleTraces& traces) {
                classify(line, counters, state, traces);
            });
            LineCounters expected = countedAs(EARLIER_COUNTS, c.lineClass);
            ++expected.checkedLines;
            EXPECT_EQ(counters, expected);
            EXPECT_EQ(state, c.after);
            EXPECT_EQ(transcript.text(), c.transcript);
        });
    }
}

} // namespace test
} // namespace zemlo
