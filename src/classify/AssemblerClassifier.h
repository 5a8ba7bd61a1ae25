#pragma once

#include "classify/Traces.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "text/Line.h"
#include "text/TextSearch.h"

#include <concepts>
#include <cstdint>
#include <string_view>

namespace zemlo {

// An assembler line is classified in two steps: what it holds, which does not depend on
// whether a block is open, and what that does in the state the line finds. Both steps
// together are classifyAssemblerLine below; a chunk of a large file is looked at once and
// the outcome worked out from more than one state.

// What an assembler line holds that decides its class: the first match of these, in order.
struct AssemblerLine {
    enum class Holds : std::uint8_t {
        Nothing,   // length 0
        Semicolon, // a ";", judged by the first one alone
        Directive, // the word "comment", also inside a longer word
        Delimiter, // the block delimiter in force
        Other,     // anything else, blanks only included
    };
    Holds holds = Holds::Other;
    bool semicolonComments = false; // Semicolon: the ";" makes the line a comment
    bool namesDelimiter = false;    // Directive: a new delimiter follows the word
    char newDelimiter = 0;          // Directive: that delimiter
    std::int32_t semicolon = 0;     // Semicolon: where the first ";" stands
};
// Eight bytes, so that the whole is returned in one register.
static_assert(sizeof(AssemblerLine) == 8);

namespace assembler_syntax {
inline constexpr char LINE_COMMENT = ';';
inline constexpr std::string_view DIRECTIVE = "comment";
// The new delimiter is looked for from one position past the byte after the word.
inline constexpr std::int32_t DELIMITER_OFFSET = 8;
} // namespace assembler_syntax

// Every line of a large file passes through here, so it is inline.
inline AssemblerLine lookAtAssemblerLine(const Line& line, char blockDelimiter) {
    const std::int32_t n = line.length();
    AssemblerLine look;
    if (n == 0) {
        look.holds = AssemblerLine::Holds::Nothing;
        return look;
    }
    if (const std::int32_t semicolon = findChar(assembler_syntax::LINE_COMMENT, line, n, 0);
        semicolon != NOT_FOUND) {
        look.holds = AssemblerLine::Holds::Semicolon;
        look.semicolon = semicolon;
        // A ";" closing code, as in "ret;", and code with a trailing comment are in no class.
        look.semicolonComments =
            semicolon == 0 || (semicolon < n - 1 && firstNonBlank(line, semicolon, 0) == NOT_FOUND);
        return look;
    }
    if (const std::int32_t word =
            findText(assembler_syntax::DIRECTIVE,
                     static_cast<std::int32_t>(assembler_syntax::DIRECTIVE.size()), line, n);
        word != NOT_FOUND) {
        look.holds = AssemblerLine::Holds::Directive;
        if (const std::int32_t delimiter =
                firstNonBlank(line, n, word + assembler_syntax::DELIMITER_OFFSET);
            delimiter != NOT_FOUND) {
            look.namesDelimiter = true;
            look.newDelimiter = line[delimiter];
        }
        return look;
    }
    look.holds = findChar(blockDelimiter, line, n, 0) != NOT_FOUND ? AssemblerLine::Holds::Delimiter
                                                                   : AssemblerLine::Holds::Other;
    return look;
}

// Adds 1 to at most one of commentedLines, emptyLines and programLines and carries the
// block state in state. A template over the trace sink, so that the call of a final sink
// is direct.
template <class Traces>
requires std::derived_from<Traces, TraceSink>
void classifyAssemblerLine(const AssemblerLine& line, std::int64_t lineNumber,
                           LineCounters& counters, ClassifierState& state, Traces& traces) {
    switch (line.holds) {
    case AssemblerLine::Holds::Nothing: // only a line of length 0 is empty, inside a block too
        ++counters.emptyLines;
        return;
    case AssemblerLine::Holds::Semicolon: // never opens or closes a block
        traces.write({Trace::Kind::SemicolonFound, 0, static_cast<std::uint16_t>(line.semicolon)},
                     lineNumber);
        if (line.semicolonComments)
            ++counters.commentedLines;
        return;
    case AssemblerLine::Holds::Directive:
        if (state.inBlockComment) {
            traces.write({Trace::Kind::NestedDirective, 0, 0}, lineNumber);
            ++counters.commentedLines;
            return;
        }
        state.inBlockComment = true;
        if (line.namesDelimiter) {
            state.blockDelimiter = line.newDelimiter;
            traces.write({Trace::Kind::BlockOpened, state.blockDelimiter, 0}, lineNumber);
        }
        ++counters.commentedLines; // without a new delimiter, the last one named closes the block
        return;
    case AssemblerLine::Holds::Delimiter: // closes a block, and outside one it is an error
        traces.write({Trace::Kind::DelimiterFound, state.blockDelimiter, 0}, lineNumber);
        if (state.inBlockComment) {
            state.inBlockComment = false;
            ++counters.commentedLines;
            return;
        }
        traces.write({Trace::Kind::StrayDelimiter, 0, 0}, lineNumber);
        return;
    case AssemblerLine::Holds::Other:
        ++(state.inBlockComment ? counters.commentedLines : counters.programLines);
        return;
    }
}

// Puts one line of an assembler source into a class, writing its traces and messages to
// traces. The line has no line end and counters.checkedLines, already counting it, is its
// number in them.
template <class Traces>
requires std::derived_from<Traces, TraceSink>
void classifyAssemblerLine(const Line& line, LineCounters& counters, ClassifierState& state,
                           Traces& traces) {
    classifyAssemblerLine(lookAtAssemblerLine(line, state.blockDelimiter), counters.checkedLines,
                          counters, state, traces);
}

} // namespace zemlo
