#pragma once

#include "common/Decimal.h"
#include "common/LineBuilder.h"
#include "common/TextSink.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace zemlo {

// Where the assembler classifier's traces and messages go. lineNumber is the line's number
// in the run.
template <class T>
concept AssemblerTraces = requires(T traces, std::int32_t position, std::int64_t lineNumber,
                                   char delimiter) {
    traces.semicolonFound(position, lineNumber); // output
    traces.blockOpened(delimiter);               // output
    traces.delimiterFound(delimiter);            // output
    traces.nestedDirective(lineNumber);          // error
    traces.strayDelimiter(lineNumber);           // error
};

namespace assembler_text {

inline constexpr std::string_view SEMICOLON = ";find in pos=";
inline constexpr std::string_view SEMICOLON_LINE = "lRead=";
inline constexpr std::string_view OPENING = "BlckCmntSymb=";
inline constexpr std::string_view CLOSING = "find BlckCmntSymb=";
// "Error: " and " in ": two blanks after the colon, as the tool has always written it.
inline constexpr std::string_view ERROR_START = "Error:  in ";
inline constexpr std::string_view NESTING_ERROR_END = "enclosed block comment are not supposed";

// Each text is one line, appended to a TextBuilder.
template <class Text> void semicolonFound(Text& text, std::int32_t position, std::int64_t line) {
    text.text(SEMICOLON).number(position).text(SEMICOLON_LINE).number(line).lineEnd();
}
template <class Text> void blockOpened(Text& text, char delimiter) {
    text.text(OPENING).byte(delimiter).lineEnd();
}
template <class Text> void delimiterFound(Text& text, char delimiter) {
    text.text(CLOSING).byte(delimiter).lineEnd();
}
template <class Text> void nestedDirective(Text& text, std::int64_t line) {
    text.text(ERROR_START).number(line).text(NESTING_ERROR_END).lineEnd();
}
template <class Text> void strayDelimiter(Text& text, std::int64_t line) {
    text.text(ERROR_START).number(line).lineEnd();
}

} // namespace assembler_text

// Every trace and message written to the console as it comes.
struct ConsoleAssemblerTraces {
    Console& console;

    void semicolonFound(std::int32_t position, std::int64_t lineNumber) {
        LineBuilder line;
        assembler_text::semicolonFound(line, position, lineNumber);
        line.writeTo(console.output);
    }
    void blockOpened(char delimiter) {
        LineBuilder line;
        assembler_text::blockOpened(line, delimiter);
        line.writeTo(console.output);
    }
    void delimiterFound(char delimiter) {
        LineBuilder line;
        assembler_text::delimiterFound(line, delimiter);
        line.writeTo(console.output);
    }
    void nestedDirective(std::int64_t lineNumber) {
        LineBuilder line;
        assembler_text::nestedDirective(line, lineNumber);
        line.writeTo(console.error);
    }
    void strayDelimiter(std::int64_t lineNumber) {
        LineBuilder line;
        assembler_text::strayDelimiter(line, lineNumber);
        line.writeTo(console.error);
    }
};

// Builds one line as a TextBuilder does, in room made for it beforehand: LONGEST_LINE
// bytes. A local of its own, so that its position stays in a register while the bytes are
// stored.
struct TraceCursor {
    // What a LineBuilder holds, and the bytes that writeDecimal may write past its digits.
    static constexpr std::size_t LONGEST_LINE = 128 + 16;

    char* at;

    TraceCursor& text(std::string_view piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
        return *this;
    }
    TraceCursor& byte(char c) {
        *at++ = c;
        return *this;
    }
    TraceCursor& number(std::int64_t value) {
        at = writeDecimal(at, static_cast<std::uint64_t>(value));
        return *this;
    }
    TraceCursor& lineEnd() { return byte('\n'); }
};

// The traces for standard output collected and written many lines at a time: by flush,
// and before any message, so that the console gets every line in the same order. Nothing
// else may write to the console while traces wait here.
class BatchedAssemblerTraces {
public:
    explicit BatchedAssemblerTraces(Console& console) : console_(console) {}
    BatchedAssemblerTraces(const BatchedAssemblerTraces&) = delete;
    BatchedAssemblerTraces& operator=(const BatchedAssemblerTraces&) = delete;
    ~BatchedAssemblerTraces() { flush(); }

    void semicolonFound(std::int32_t position, std::int64_t lineNumber) {
        TraceCursor cursor = lineStart();
        assembler_text::semicolonFound(cursor, position, lineNumber);
        lineEnd(cursor);
    }
    void blockOpened(char delimiter) {
        TraceCursor cursor = lineStart();
        assembler_text::blockOpened(cursor, delimiter);
        lineEnd(cursor);
    }
    void delimiterFound(char delimiter) {
        TraceCursor cursor = lineStart();
        assembler_text::delimiterFound(cursor, delimiter);
        lineEnd(cursor);
    }
    void nestedDirective(std::int64_t lineNumber) {
        flush();
        ConsoleAssemblerTraces{console_}.nestedDirective(lineNumber);
    }
    void strayDelimiter(std::int64_t lineNumber) {
        flush();
        ConsoleAssemblerTraces{console_}.strayDelimiter(lineNumber);
    }

    void flush() {
        if (used_ > 0)
            console_.output.write({bytes_, used_});
        used_ = 0;
    }

private:
    static constexpr std::size_t SIZE = 32 * 1024;

    TraceCursor lineStart() {
        if (SIZE - used_ < TraceCursor::LONGEST_LINE)
            flush();
        return TraceCursor{bytes_ + used_};
    }
    void lineEnd(const TraceCursor& cursor) {
        used_ = static_cast<std::size_t>(cursor.at - bytes_);
    }

    Console& console_;
    std::size_t used_ = 0;
    char bytes_[SIZE];
};

// The text that some traces for standard output come to, made ahead in a buffer of a
// fixed size, allocated once. It is complete when every trace fitted and none of them was
// a message, which goes to standard error and so cannot wait in the text.
class AssemblerTraceText {
public:
    explicit AssemblerTraceText(std::size_t capacity)
        : capacity_(capacity), bytes_(std::make_unique_for_overwrite<char[]>(capacity)) {}

    void clear() {
        used_ = 0;
        complete_ = true;
    }
    bool complete() const { return complete_; }
    std::string_view text() const { return {bytes_.get(), used_}; }

    void semicolonFound(std::int32_t position, std::int64_t lineNumber) {
        if (TraceCursor cursor = lineStart(); complete_) {
            assembler_text::semicolonFound(cursor, position, lineNumber);
            lineEnd(cursor);
        }
    }
    void blockOpened(char delimiter) {
        if (TraceCursor cursor = lineStart(); complete_) {
            assembler_text::blockOpened(cursor, delimiter);
            lineEnd(cursor);
        }
    }
    void delimiterFound(char delimiter) {
        if (TraceCursor cursor = lineStart(); complete_) {
            assembler_text::delimiterFound(cursor, delimiter);
            lineEnd(cursor);
        }
    }
    void nestedDirective(std::int64_t) { complete_ = false; }
    void strayDelimiter(std::int64_t) { complete_ = false; }

private:
    TraceCursor lineStart() {
        complete_ = complete_ && capacity_ - used_ >= TraceCursor::LONGEST_LINE;
        return TraceCursor{bytes_.get() + used_};
    }
    void lineEnd(const TraceCursor& cursor) {
        used_ = static_cast<std::size_t>(cursor.at - bytes_.get());
    }

    std::size_t capacity_;
    std::unique_ptr<char[]> bytes_;
    std::size_t used_ = 0;
    bool complete_ = true;
};

} // namespace zemlo
