#include "classify/AssemblerClassifier.h"

#include "text/TextSearch.h"

namespace zemlo {
namespace {

constexpr char LINE_COMMENT = ';';
constexpr std::string_view DIRECTIVE = "comment";
// The new delimiter is looked for from one position past the byte after the word.
constexpr std::int32_t DELIMITER_OFFSET = 8;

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

} // namespace zemlo
