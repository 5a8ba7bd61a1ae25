#pragma once

#include "common/Decimal.h"
#include "common/LineBuilder.h"
#include "common/TextSink.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
        Cursor cursor = lineStart();
        assembler_text::semicolonFound(cursor, position, lineNumber);
        lineEnd(cursor);
    }
    void blockOpened(char delimiter) {
        Cursor cursor = lineStart();
        assembler_text::blockOpened(cursor, delimiter);
        lineEnd(cursor);
    }
    void delimiterFound(char delimiter) {
        Cursor cursor = lineStart();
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
    // Builds one line as a TextBuilder does, in room that lineStart made for it. A local
    // of its own, so that its position stays in a register while the bytes are stored.
    struct Cursor {
        char* at;

        Cursor& text(std::string_view piece) {
            std::memcpy(at, piece.data(), piece.size());
            at += piece.size();
            return *this;
        }
        Cursor& byte(char c) {
            *at++ = c;
            return *this;
        }
        Cursor& number(std::int64_t value) {
            at = writeDecimal(at, static_cast<std::uint64_t>(value));
            return *this;
        }
        Cursor& lineEnd() { return byte('\n'); }
    };

    static constexpr std::size_t SIZE = 32 * 1024;
    // What a LineBuilder holds, and the bytes that writeDecimal may write past its digits.
    static constexpr std::size_t LONGEST_LINE = 128 + 16;

    Cursor lineStart() {
        if (SIZE - used_ < LONGEST_LINE)
            flush();
        return Cursor{bytes_ + used_};
    }
    void lineEnd(const Cursor& cursor) { used_ = static_cast<std::size_t>(cursor.at - bytes_); }

    Console& console_;
    std::size_t used_ = 0;
    char bytes_[SIZE];
};

} // namespace zemlo
