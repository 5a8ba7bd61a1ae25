#include "classify/AssemblerClassifier.h"

#include "common/LineBuilder.h"
#include "text/TextSearch.h"

#include <cstdint>

namespace zemlo {
namespace {

constexpr char LINE_COMMENT = ';';
constexpr std::string_view DIRECTIVE = "comment";
// The new delimiter is looked for from one position past the byte after the word.
constexpr std::int32_t DELIMITER_OFFSET = 8;

constexpr std::string_view SEMICOLON_TRACE = ";find in pos=";
constexpr std::string_view SEMICOLON_TRACE_LINE = "lRead=";
constexpr std::string_view OPENING_TRACE = "BlckCmntSymb=";
constexpr std::string_view CLOSING_TRACE = "find BlckCmntSymb=";
// "Error: " and " in ": two blanks after the colon, as the tool has always written it.
constexpr std::string_view ERROR_START = "Error:  in ";
constexpr std::string_view NESTING_ERROR_END = "enclosed block comment are not supposed";

} // namespace

void classifyAssemblerLine(const Line& line, LineCounters& counters, ClassifierState& state,
                           Console& console) {
    const std::int32_t n = line.length();

    // Row 1: only a line of length 0 is empty, inside a block too.
    if (n == 0) {
        ++counters.emptyLines;
        return;
    }

    // Rows 2 to 5: a line holding ";" is judged by its first ";" alone and never opens or
    // closes a block.
    if (const std::int32_t semicolon = findChar(LINE_COMMENT, line, n, 0); semicolon != NOT_FOUND) {
        LineBuilder()
            .text(SEMICOLON_TRACE)
            .number(semicolon)
            .text(SEMICOLON_TRACE_LINE)
            .number(counters.checkedLines)
            .lineEnd()
            .writeTo(console.output);
        if (semicolon == 0) {
            ++counters.commentedLines;
            return;
        }
        if (semicolon >= n - 1)
            return; // a ";" closing code, as in "ret;", is in no class
        if (firstNonBlank(line, semicolon, 0) != NOT_FOUND)
            return; // code with a trailing comment is in no class
        ++counters.commentedLines;
        return;
    }

    // Rows 6 to 8: the directive word, found also inside a longer word.
    if (const std::int32_t word =
            findText(DIRECTIVE, static_cast<std::int32_t>(DIRECTIVE.size()), line, n);
        word != NOT_FOUND) {
        if (state.inBlockComment) {
            LineBuilder()
                .text(ERROR_START)
                .number(counters.checkedLines)
                .text(NESTING_ERROR_END)
                .lineEnd()
                .writeTo(console.error);
            ++counters.commentedLines;
            return;
        }
        state.inBlockComment = true;
        if (const std::int32_t delimiter = firstNonBlank(line, n, word + DELIMITER_OFFSET);
            delimiter != NOT_FOUND) {
            state.blockDelimiter = line[delimiter];
            LineBuilder()
                .text(OPENING_TRACE)
                .byte(state.blockDelimiter)
                .lineEnd()
                .writeTo(console.output);
        }
        ++counters.commentedLines; // without a new delimiter, the last one named closes the block
        return;
    }

    // Rows 9 and 10: the delimiter closes a block, and outside one it is an error.
    if (findChar(state.blockDelimiter, line, n, 0) != NOT_FOUND) {
        LineBuilder()
            .text(CLOSING_TRACE)
            .byte(state.blockDelimiter)
            .lineEnd()
            .writeTo(console.output);
        if (state.inBlockComment) {
            state.inBlockComment = false;
            ++counters.commentedLines;
            return;
        }
        LineBuilder()
            .text(ERROR_START)
            .number(counters.checkedLines)
            .lineEnd()
            .writeTo(console.error);
        return;
    }

    // Rows 11 and 12: any other line, blanks only included.
    ++(state.inBlockComment ? counters.commentedLines : counters.programLines);
}

} // namespace zemlo
