#include "classify/CFamilySyntax.h"

#include <algorithm>

namespace zemlo {

// Only a line that holds "/" can open or end a block, so while the two runs disagree they
// go on together to such a line; once they agree, the lines left are classified once, for
// both. Each step goes on over a few kilobytes, to the end of a line: in headers, where
// lines that begin with a one-line "/* */" swap the two states over and over, a step for
// each such line cost more than classifying its lines, and a step that goes on past where
// the two agree classifies only those few kilobytes twice.
void CFamilySyntax::classifyFromEachState(const WholeLines& lines,
                                          std::array<Outcome, 2>& outcomes) {
    constexpr std::size_t LEAST_STEP = 4096;
    std::size_t from = lines.from;
    while (from < lines.to && outcomes[0].state != outcomes[1].state) {
        const std::size_t slash = lines.index.firstKeyByte(from, lines.to);
        // The run ends in a line feed, which ends a step that reaches it.
        const std::size_t to =
            slash == ByteIndex::NPOS
                ? lines.to
                : lines.index.firstLineFeed(
                      std::max(slash, std::min(from + LEAST_STEP, lines.to - 1)), lines.to) +
                      1;
        const WholeLines step{lines.block, lines.index, from, to};
        for (Outcome& outcome : outcomes)
            classifyCFamilyLines(step, outcome.counters, outcome.state, outcome.log);
        from = to;
    }
    if (from == lines.to)
        return;
    Outcome& first = outcomes[0];
    Outcome& second = outcomes[1];
    const LineCounters countedBefore = first.counters;
    const std::size_t keptBefore = first.log.kept().size();
    classifyCFamilyLines(WholeLines{lines.block, lines.index, from, lines.to}, first.counters,
                         first.state, first.log);
    // Both have counted the same lines so far, so the lines of the traces kept agree too.
    second.counters += first.counters - countedBefore;
    second.state = first.state;
    second.log.append(first.log, keptBefore);
}

} // namespace zemlo
