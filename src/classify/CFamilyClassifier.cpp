#include "classify/CFamilyClassifier.h"

#include "text/TextSearch.h"

#include <cstdint>

namespace zemlo {
namespace {

constexpr std::string_view LINE_COMMENT = "//";
constexpr std::string_view BLOCK_OPENING = "/*";
constexpr std::string_view BLOCK_CLOSING = "*/";

bool holds(const Line& line, std::string_view pattern) {
    const std::int32_t length = line.length();
    return findText(pattern, static_cast<std::int32_t>(pattern.size()), line, length) != NOT_FOUND;
}

void openBlock(ClassifierState& state) {
    state.inBlockComment = true;
    ++state.blockDepth;
}

} // namespace

void classifyCFamilyLine(const Line& line, LineCounters& counters, ClassifierState& state,
                         TraceSink& traces) {
    const std::int32_t n = line.length();

    // Rows 1 and 2: a line of length 0 belongs to whatever surrounds it.
    if (n == 0) {
        ++(state.inBlockComment ? counters.commentedLines : counters.emptyLines);
        return;
    }

    // Rows 3 and 4: inside a block only its end counts; code after "*/" is still comment.
    if (state.inBlockComment) {
        if (holds(line, BLOCK_CLOSING)) {
            --state.blockDepth;
            state.inBlockComment = false;
            traces.write({Trace::Kind::BlockEnded, 0, 0}, counters.checkedLines);
        }
        ++counters.commentedLines;
        return;
    }

    const std::int32_t slash = findChar('/', line, n, 0);

    // Rows 5 and 6: no "/" at all.
    if (slash == NOT_FOUND) {
        ++(firstNonBlank(line, n, 0) != NOT_FOUND ? counters.programLines : counters.emptyLines);
        return;
    }

    // Rows 7 to 9: the line begins with "/". A block opened here stays open even when its
    // "*/" follows on the same line.
    if (slash == 0) {
        if (holds(line, LINE_COMMENT)) {
            ++counters.commentedLines;
            return;
        }
        if (holds(line, BLOCK_OPENING)) {
            openBlock(state);
            ++counters.commentedLines;
            return;
        }
        return; // a lone "/" is in no class
    }

    // Row 10: code before the first "/"; a comment after code is not recognised.
    if (firstNonBlank(line, n, 0) != slash) {
        ++counters.programLines;
        return;
    }

    // Row 11: an indented comment with a further "/", which "/* ... */" supplies too.
    if (findChar('/', line, n, slash + 1) != NOT_FOUND) {
        ++counters.commentedLines;
        return;
    }

    // Rows 12 and 13: an indented "/" with a "*" opens a block; the opening line itself,
    // and an indented "/" without one, are in no class.
    if (findChar('*', line, n, 0) != NOT_FOUND)
        openBlock(state);
}

} // namespace zemlo
