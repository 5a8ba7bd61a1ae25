#pragma once

#include "common/LineBuffer.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace zemlo {

// A trace or message of either classifier, as one small record: what happened, the byte
// it shows (a block delimiter), the position it shows (of a ";"). The number of its line
// is handed on beside it, since it counts in the run or, while a chunk is classified
// ahead, in the chunk. Its text and its stream are decided here alone, so that a new trace
// is a kind below and a case in writeTraceText; every sink writes every kind the same way.
struct Trace {
    enum class Kind : std::uint8_t {
        BlockEnded,      // C family: a block comment ends
        SemicolonFound,  // assembler: a line holds ";"
        BlockOpened,     // assembler: a directive names a new delimiter
        DelimiterFound,  // assembler: a line holds the delimiter in force
        NestedDirective, // assembler: a directive inside a block
        StrayDelimiter,  // assembler: the delimiter outside a block
    };
    // No default member initialisers: the sinks keep room for thousands of traces, which
    // stays untouched until used.
    Kind kind;
    char byte;
    std::uint16_t position;

    friend bool operator==(const Trace&, const Trace&) = default;
};

// A position in a line fits the record.
static_assert(MAX_PIECE_LENGTH <= std::numeric_limits<std::uint16_t>::max());

enum class TraceStream : std::uint8_t { Output, Error };

namespace trace_text {

// What the end of a C-family block comment writes: two lines, always these.
inline constexpr std::string_view BLOCK_END_FIRST = "$$$";
inline constexpr std::string_view BLOCK_END_SECOND = "@@@";
inline constexpr std::string_view SEMICOLON = ";find in pos=";
inline constexpr std::string_view SEMICOLON_LINE = "lRead=";
inline constexpr std::string_view OPENING = "BlckCmntSymb=";
inline constexpr std::string_view CLOSING = "find BlckCmntSymb=";
// "Error: " and " in ": two blanks after the colon, as the tool has always written it.
inline constexpr std::string_view ERROR_START = "Error:  in ";
inline constexpr std::string_view NESTING_ERROR_END = "enclosed block comment are not supposed";

} // namespace trace_text

// The most bytes that writing one trace's text may touch, a line number of up to 20 digits
// and a line end of CR LF included: the sinks that make text in room of their own make
// this much first.
inline constexpr std::size_t LONGEST_TRACE_TEXT = 80;
static_assert(LONGEST_TRACE_TEXT >=
              trace_text::ERROR_START.size() + 20 + trace_text::NESTING_ERROR_END.size() + 2);
static_assert(LONGEST_TRACE_TEXT >=
              trace_text::SEMICOLON.size() + 5 + trace_text::SEMICOLON_LINE.size() + 20 + 2);

// Appends the trace's text, whole lines, to text (a LineBuilder, or anything with its text,
// byte, number and lineEnd) and returns the stream that the text belongs on: traces go to
// standard output, messages to standard error. One case a kind, text and stream together.
template <class Text>
[[gnu::always_inline]] constexpr TraceStream writeTraceText(Text& text, const Trace& trace,
                                                            std::int64_t lineNumber) {
    using namespace trace_text;
    switch (trace.kind) {
    case Trace::Kind::BlockEnded:
        text.text(BLOCK_END_FIRST).lineEnd().text(BLOCK_END_SECOND).lineEnd();
        return TraceStream::Output;
    case Trace::Kind::SemicolonFound:
        text.text(SEMICOLON).number(trace.position).text(SEMICOLON_LINE).number(lineNumber);
        text.lineEnd();
        return TraceStream::Output;
    case Trace::Kind::BlockOpened:
        text.text(OPENING).byte(trace.byte).lineEnd();
        return TraceStream::Output;
    case Trace::Kind::DelimiterFound:
        text.text(CLOSING).byte(trace.byte).lineEnd();
        return TraceStream::Output;
    case Trace::Kind::NestedDirective:
        text.text(ERROR_START).number(lineNumber).text(NESTING_ERROR_END).lineEnd();
        return TraceStream::Error;
    case Trace::Kind::StrayDelimiter:
        text.text(ERROR_START).number(lineNumber).lineEnd();
        return TraceStream::Error;
    }
    return TraceStream::Error;
}

// The stream of a kind, told by writing its text nowhere; the compiler folds it into a
// lookup.
constexpr TraceStream traceStream(Trace::Kind kind) {
    struct Nowhere {
        constexpr Nowhere& text(std::string_view) { return *this; }
        constexpr Nowhere& byte(char) { return *this; }
        constexpr Nowhere& number(std::int64_t) { return *this; }
        constexpr Nowhere& lineEnd() { return *this; }
    } nowhere;
    return writeTraceText(nowhere, Trace{kind, 0, 0}, 0);
}
static_assert(traceStream(Trace::Kind::SemicolonFound) == TraceStream::Output);
static_assert(traceStream(Trace::Kind::StrayDelimiter) == TraceStream::Error);

// Where a classifier writes its traces. The sinks are final, so that a classifier made
// for one of them calls it directly; the C-family classifier, whose traces are rare, takes
// any of them through this base.
class TraceSink {
public:
    virtual void write(const Trace& trace, std::int64_t lineNumber) = 0;

protected:
    ~TraceSink() = default;
};

} // namespace zemlo
