#include "classify/CFamilySyntax.h"

namespace zemlo {

// Only a line that holds "/" can open or end a block, so while the two runs disagree they
// go from one such line to the next; once they agree, the lines left are classified once,
// for both.
void CFamilySyntax::classifyFromEachState(const WholeLines& lines,
                                          std::array<Outcome, 2>& outcomes) {
    std::size_t from = lines.from;
    while (from < lines.to && outcomes[0].state != outcomes[1].state) {
        const std::size_t slash = lines.index.firstKeyByte(from, lines.to);
        const std::size_t to =
            slash == ByteIndex::NPOS ? lines.to : lines.index.firstLineFeed(slash, lines.to) + 1;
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
