#include "classify/AssemblerClassifier.h"

#include "text/TextSearch.h"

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

AssemblerLine lookAtAssemblerLine(const Line& line, char blockDelimiter) {
    const std::int32_t n = line.length();
    AssemblerLine look;
    if (n == 0) {
        look.holds = AssemblerLine::Holds::Nothing;
        return look;
    }
    if (const std::int32_t semicolon = findChar(LINE_COMMENT, line, n, 0); semicolon != NOT_FOUND) {
        look.holds = AssemblerLine::Holds::Semicolon;
        look.semicolon = semicolon;
        // A ";" closing code, as in "ret;", and code with a trailing comment are in no class.
        look.semicolonComments =
            semicolon == 0 || (semicolon < n - 1 && firstNonBlank(line, semicolon, 0) == NOT_FOUND);
        return look;
    }
    if (const std::int32_t word =
            findText(DIRECTIVE, static_cast<std::int32_t>(DIRECTIVE.size()), line, n);
        word != NOT_FOUND) {
        look.holds = AssemblerLine::Holds::Directive;
        if (const std::int32_t delimiter = firstNonBlank(line, n, word + DELIMITER_OFFSET);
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

LineBuilder semicolonTrace(std::int32_t position, std::int64_t lineNumber) {
    LineBuilder line;
    line.text(SEMICOLON_TRACE)
        .number(position)
        .text(SEMICOLON_TRACE_LINE)
        .number(lineNumber)
        .lineEnd();
    return line;
}

LineBuilder blockOpenedTrace(char delimiter) {
    LineBuilder line;
    line.text(OPENING_TRACE).byte(delimiter).lineEnd();
    return line;
}

LineBuilder delimiterFoundTrace(char delimiter) {
    LineBuilder line;
    line.text(CLOSING_TRACE).byte(delimiter).lineEnd();
    return line;
}

LineBuilder nestedDirectiveError(std::int64_t lineNumber) {
    LineBuilder line;
    line.text(ERROR_START).number(lineNumber).text(NESTING_ERROR_END).lineEnd();
    return line;
}

LineBuilder strayDelimiterError(std::int64_t lineNumber) {
    LineBuilder line;
    line.text(ERROR_START).number(lineNumber).lineEnd();
    return line;
}

} // namespace zemlo
