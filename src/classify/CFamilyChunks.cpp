#include "classify/CFamilyChunks.h"

#include "common/TextSink.h"
#include "text/Line.h"

#include <initializer_list>

namespace zemlo {
namespace {

constexpr ClassifierState OUTSIDE_BLOCK{};
constexpr ClassifierState INSIDE_BLOCK{.inBlockComment = true, .blockDepth = 1};

// The classifier writes nothing but BLOCK_END_TRACES, once per block that ends.
class BlockEndCounter final : public TextSink {
public:
    void write(std::string_view) override { ++blocksEnded; }
    std::int64_t blocksEnded = 0;
};

void classify(const WholeLines& lines, CFamilyOutcome& outcome) {
    BlockEndCounter output;
    classifyCFamilyLines(lines, outcome.counters, outcome.state, output);
    outcome.blocksEnded += output.blocksEnded;
}

// Classifies the lines from both states at once. Only a line that holds "/" can open or
// end a block, so while the two runs disagree they go from one such line to the next; once
// they agree, the lines left are classified once, for both.
void classifyFromBothStates(const WholeLines& lines, CFamilyOutcome& fromOutside,
                            CFamilyOutcome& fromInside) {
    fromOutside.state = OUTSIDE_BLOCK;
    fromInside.state = INSIDE_BLOCK;
    std::size_t from = lines.from;
    while (from < lines.to && fromOutside.state != fromInside.state) {
        const std::size_t slash = lines.index.firstKeyByte(from, lines.to);
        const std::size_t to =
            slash == ByteIndex::NPOS ? lines.to : lines.index.firstLineFeed(slash, lines.to) + 1;
        const WholeLines step{lines.block, lines.index, from, to};
        classify(step, fromOutside);
        classify(step, fromInside);
        from = to;
    }
    if (from == lines.to)
        return;
    CFamilyOutcome rest;
    rest.state = fromOutside.state;
    classify(WholeLines{lines.block, lines.index, from, lines.to}, rest);
    for (CFamilyOutcome* outcome : {&fromOutside, &fromInside}) {
        outcome->counters += rest.counters;
        outcome->state = rest.state;
        outcome->blocksEnded += rest.blocksEnded;
    }
}

} // namespace

const CFamilyOutcome* CFamilyChunkSummary::outcomeFrom(const ClassifierState& state) const {
    if (!worked)
        return nullptr;
    if (state == OUTSIDE_BLOCK)
        return &fromOutsideBlock;
    if (state == INSIDE_BLOCK)
        return &fromInsideBlock;
    return nullptr;
}

void CFamilyChunkWorker::lookOver(std::string_view chunk, std::uint64_t number,
                                  CFamilyChunkSummary& summary) {
    summary = {};
    const std::optional<ChunkLines> lines = indexWholeLines(chunk, number == 0, index_);
    if (!lines)
        return;
    summary.lines = *lines;
    const std::string_view text = lines->of(chunk);
    classifyFromBothStates(WholeLines{text, index_, 0, text.size()}, summary.fromOutsideBlock,
                           summary.fromInsideBlock);
    summary.worked = true;
}

} // namespace zemlo
